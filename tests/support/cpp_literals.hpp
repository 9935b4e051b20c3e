// A reader of C++ source for the tests: its tokens with string literals decoded, and the
// English texts that the code passes to `tr` and `tr_format`.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct CppToken {
    enum Kind { Identifier, String, Punctuation } kind;
    std::string text;  // a string's decoded bytes
    int line;
};

// The C++ tokens that matter here: identifiers, string literals (escapes decoded, raw strings
// taken as written) and single punctuation characters. Comments, character literals and
// numbers are skipped. A fault in the source is reported through `errors`.
std::vector<CppToken> tokenize(const std::string& source, const std::string& file,
                               std::vector<std::string>& errors);

// The first argument of every call of `tr` or `tr_format` that is a literal (adjacent literals
// joined), mapped to "file:line". A call with a variable is the caller's business; a literal
// that is only the start of an expression is reported.
void collect_user_texts(const std::string& source, const std::string& file,
                        std::map<std::string, std::string>& texts,
                        std::vector<std::string>& errors);

}  // namespace testing_support
