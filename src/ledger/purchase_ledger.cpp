// The payment ledger: its lines, the replay, the save set, and the file's creation, reads and
// appends.
//
// Sections:
//   1. Events and lines
//   2. The replay
//   3. The save set
//   4. The file: creation, the path, reads
//   5. Appends
#include "ledger/purchase_ledger.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include <fmt/format.h>

#include "lib/clock.hpp"
#include "lib/files.hpp"
#include "lib/folders.hpp"
#include "lib/log.hpp"
#include "lib/once_cell.hpp"
#include "lib/state_files.hpp"
#include "lib/text.hpp"
#include "lib/write_faults.hpp"

namespace marrowick {

// ---- 1. Events and lines -------------------------------------------------------------------

namespace {

// The position of each text is the value of its `PurchaseEvent`, and both directions of the
// conversion rest on that: the two lists must stay in the same order. A text that changes here
// makes lines already in a ledger fail as "unknown purchase event", which fails the replay of the
// whole file.
constexpr std::array<std::string_view, 6> kEventTexts = {"asked to pay", "paid",  "not paid",
                                                         "asked to add", "added", "not added"};

// Matches the text exactly, case and spaces included: "asked to add" is found at position 3 and
// becomes `AskedToAdd`.
std::optional<PurchaseEvent> parse_event(std::string_view text) {
    for (size_t i = 0; i < kEventTexts.size(); ++i) {
        if (kEventTexts[i] == text) return static_cast<PurchaseEvent>(i);
    }
    return std::nullopt;
}

// Decimal digits only, no sign, fitting 64 bits.
std::optional<uint64_t> parse_time_field(std::string_view text) {
    // The empty text needs its own test, since a search for a non-digit finds nothing in it
    // either.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    return parse_decimal<uint64_t>(text);
}

// An unreadable clock gives 0 instead of an error, so that it cannot stop a purchase from being
// recorded. The replay goes by the order of the lines and never compares their times.
uint64_t ledger_time() {
    auto seconds = unix_seconds();
    return seconds ? *seconds : 0;
}

}  // namespace

std::string_view purchase_event_text(PurchaseEvent event) {
    return kEventTexts[static_cast<size_t>(event)];
}

// Eight fields parted by tabs, in the order that the header names. Key, item, payer and
// transaction are hexadecimal without a prefix, time and price decimal: key 26, item 43, price 500
// and payer 60 are written as 0000001a, 0000002b, 500 and 3c. Without a transaction the last field
// is empty but its tab stays, so the count of fields is the same for every event.
std::string format_ledger_line(const LedgerRecord& record) {
    const LedgerSubject& s = record.subject;
    std::string transaction =
        record.transaction ? fmt::format("{:x}", *record.transaction) : std::string();
    return fmt::format("{}\t{}\t{:08x}\t{:08x}\t{}\t{:x}\t{}\t{}\n", record.time, s.save_set, s.key,
                       s.item, s.price, s.payer, purchase_event_text(record.event), transaction);
}

Result<LedgerRecord> parse_ledger_record(std::string_view line) {
    const std::vector<std::string_view> fields = split(line, '\t');
    // An empty transaction still counts as the eighth field. A tab inside the save set would make
    // a ninth, and the line is refused here.
    if (fields.size() != 8) return fail("incomplete purchase record");
    LedgerRecord record;
    LedgerSubject& s = record.subject;
    auto key = parse_hex<uint32_t>(fields[2]);
    if (!key) return fail("invalid purchase key");
    auto item = parse_hex<uint32_t>(fields[3]);
    if (!item) return fail("invalid purchase item");
    auto price = parse_decimal<uint32_t>(fields[4]);
    if (!price) return fail("invalid purchase price");
    // Zero parses as a number but is no key a line may carry; it is also what a `LedgerSubject`
    // holds before it is filled.
    if (fields[1].empty() || *key == 0) return fail("invalid purchase record");
    auto time = parse_time_field(fields[0]);
    if (!time) return fail("invalid purchase record");
    auto payer = parse_hex<uint64_t>(fields[5]);
    if (!payer) return fail("invalid purchase record");
    // An empty field means no transaction. The event is not consulted, so a transaction beside
    // another event than "asked to add" is accepted as well.
    if (!fields[7].empty()) {
        auto transaction = parse_hex<uint32_t>(fields[7]);
        if (!transaction) return fail("invalid purchase record");
        record.transaction = *transaction;
    }
    auto event = parse_event(fields[6]);
    if (!event) return fail("unknown purchase event");
    record.time = *time;
    s.save_set = std::string(fields[1]);
    s.key = *key;
    s.item = *item;
    s.price = *price;
    s.payer = *payer;
    record.event = *event;
    return record;
}

// ---- 2. The replay -------------------------------------------------------------------------

namespace {

// The text after the header line and its line end, or none when the text does not begin so.
std::optional<std::string_view> after_header(std::string_view text) {
    // The header has to match in full and be followed at once by a line end, so a header with a
    // further column after the known ones is refused, not read with the wrong fields.
    if (!text.starts_with(kLedgerHeader)) return std::nullopt;
    text.remove_prefix(kLedgerHeader.size());
    if (text.starts_with("\r\n")) return text.substr(2);
    if (text.starts_with('\n')) return text.substr(1);
    return std::nullopt;
}

// Each line replaces or removes the entry of its key whole, so the last line of a key decides. Key
// 7 with "asked to pay", "paid", "added" goes from `MoneyNotTaken` to `MoneyTaken` to no entry;
// had the file stopped after "paid", the purchase would stay open with its money taken.
void apply_event(UnfinishedPurchases& open, const LedgerRecord& record) {
    const LedgerSubject& subject = record.subject;
    switch (record.event) {
        case PurchaseEvent::AskedToPay:
            open[subject.key] = {MoneyState::MoneyNotTaken, subject.item, subject.price,
                                 subject.payer};
            break;
        // In all three the money is gone and the item is not confirmed. `NotAdded` therefore keeps
        // the purchase open, unlike `NotPaid`, which closes it.
        case PurchaseEvent::Paid:
        case PurchaseEvent::AskedToAdd:
        case PurchaseEvent::NotAdded:
            open[subject.key] = {MoneyState::MoneyTaken, subject.item, subject.price,
                                 subject.payer};
            break;
        // Erasing a key without an entry does nothing, so a repeated closing line is harmless to
        // the replay.
        case PurchaseEvent::Added:
        case PurchaseEvent::NotPaid:
            open.erase(subject.key);
            break;
    }
}

}  // namespace

Result<UnfinishedPurchases> parse_purchase_ledger(std::string_view text,
                                                  std::string_view save_set) {
    auto rest = after_header(text);
    // A last line without its line feed may have been cut short, and it could hold a money step.
    // The whole text is refused then, so that no step is dropped silently. A text of only the
    // header line passes and gives an empty map.
    if (!rest || !text.ends_with('\n')) return fail("unknown or incomplete purchase ledger");
    UnfinishedPurchases open;
    for (std::string_view line : line_feed_pieces_of(*rest)) {
        if (line.empty()) continue;
        auto record = parse_ledger_record(line);
        if (!record) return fail(record.error());
        if (is_same_save_set(record->subject.save_set, save_set)) apply_event(open, *record);
    }
    return open;
}

// ---- 3. The save set -----------------------------------------------------------------------

std::string current_save_set() {
    const char* value = std::getenv(pick_data_dir_variable().c_str());
    if (value != nullptr && value[0] != '\0' && is_valid_utf8(value)) return value;
    if (auto executable = find_running_executable()) {
        const size_t slash = executable->rfind('/');
        // A slash at position 0 is kept, as the folder would otherwise be an empty text: "/game"
        // gives "/", while "/opt/game/run" gives "/opt/game".
        if (slash != std::string::npos) return executable->substr(0, slash == 0 ? 1 : slash);
    }
    return "unknown";
}

bool is_same_save_set(std::string_view a, std::string_view b) {
    return normalise_path(a) == normalise_path(b);
}

bool can_record_save_set(std::string_view save_set) {
    return save_set.find_first_of("\t\n") == std::string_view::npos;
}

// ---- 4. The file: creation, the path, reads ------------------------------------------------

namespace {

// Holds nothing until `set_ledger_path` runs; `ledger_path` answers null until then, which the
// readers turn into "no ledger".
OnceCell<std::string> recorded_ledger_path;

std::string header_text() {
    return fmt::format("{}\n", kLedgerHeader);
}

}  // namespace

// Only checks and prepares the file: the replayed purchases are dropped, and the path is not
// recorded here, which is left to `set_ledger_path`.
Status open_purchase_ledger(const std::string& save_folder) {
    const std::string path = join_path(save_folder, kLedgerFileName);
    // Under the ledger's lock: another game on this profile may be appending.
    auto lock = lock_state_file(path);
    if (!lock) return failf("cannot start purchase ledger: {}", lock.error());
    auto read = read_file_if_present(path, FileKind::Ledger);
    if (!read) return failf("cannot start purchase ledger: {}", read.error());
    std::string text;
    // The read has three good outcomes: no file, an empty file and a file with text. Only the last
    // keeps its content; the other two get the header.
    if (*read && !(*read)->empty()) {
        text = std::move(**read);
    } else {
        // Written whole, so that no crash can leave a ledger without its header. An empty file
        // holds no line yet: it gets the header the same way.
        text = header_text();
        if (Status written = write_file_atomically(path, text); !written) {
            return failf("cannot start purchase ledger: {}", written.error());
        }
        if (*read) logf("buy: the empty purchase ledger {} was given its header", path);
    }
    // A bad line of another save set fails the start too, since the save set given here only
    // selects which lines open or close purchases.
    auto replayed = parse_purchase_ledger(text, current_save_set());
    if (!replayed) return fail(replayed.error());
    return {};
}

void set_ledger_path(const std::string& save_folder) {
    recorded_ledger_path.set(join_path(save_folder, kLedgerFileName));
}

const std::string* ledger_path() {
    return recorded_ledger_path.get();
}

// Nothing is kept between calls: the file is read and replayed anew each time, so lines appended
// since the last call count.
Result<UnfinishedPurchases> read_purchase_ledger() {
    const std::string* path = ledger_path();
    if (path == nullptr) return fail("no ledger");
    auto text = read_file(*path, FileKind::Ledger);
    if (!text) return failf("cannot read purchase ledger: {}", text.error());
    return parse_purchase_ledger(*text, current_save_set());
}

LedgerFile::~LedgerFile() {
    close();
}

// The source is left with -1, so that its destructor closes nothing and exactly one object owns
// the descriptor.
LedgerFile::LedgerFile(LedgerFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

LedgerFile& LedgerFile::operator=(LedgerFile&& other) noexcept {
    // Without this test a move onto itself would close the very descriptor it should keep.
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

void LedgerFile::close() {
    if (fd_ >= 0) ::close(fd_);
    // Makes a second call harmless: the destructor after an explicit `close` would otherwise close
    // a number that the system may have given to another file by then.
    fd_ = -1;
}

Result<LedgerUpdate> open_ledger_for_update(PropertyKey key) {
    const std::string* path = ledger_path();
    if (path == nullptr) return fail("no ledger");
    // `O_APPEND` puts each write at the end of the file, wherever the read below leaves the
    // position.
    auto opened = open_regular_file(*path, O_RDWR | O_APPEND);
    if (!opened) return failf("cannot update purchase ledger: {}", opened.error());
    // Takes the descriptor over before the next step that can fail, so each early return below
    // closes it.
    LedgerFile file(*opened, *path);
    // Read under the lock that the appends take, so that no half-made append is read.
    auto lock = lock_state_file(*path);
    if (!lock) return failf("cannot update purchase ledger: {}", lock.error());
    auto text = read_open_file(file.fd(), *path, FileKind::Ledger);
    if (!text) return failf("cannot update purchase ledger: {}", text.error());
    auto replayed = parse_purchase_ledger(*text, current_save_set());
    if (!replayed) return fail(replayed.error());
    LedgerUpdate update{std::move(file), std::nullopt};
    if (auto found = replayed->find(key); found != replayed->end()) update.entry = found->second;
    return update;
}

// ---- 5. Appends ----------------------------------------------------------------------------

namespace {

// One write of the whole line; a short write is a failure.
Status write_line(int fd, std::string_view line, const std::string& path) {
    // Imitates a torn write: half of the line really reaches the file, 40 bytes of 80, so that the
    // cut back in `append_line` has something to remove.
    if (int fault = injected_write_fault(WriteStep::Write, path)) {
        (void)!::write(fd, line.data(), line.size() / 2);  // the failure is the fault's
        return fail(system_error_text(fault));
    }
    ssize_t written;
    // An interrupted write that returns -1 has written nothing, so repeating it cannot double any
    // part of the line.
    do {
        written = ::write(fd, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0) return fail(system_error_text(errno));
    if (static_cast<size_t>(written) != line.size()) {
        return failf("only {} of {} bytes were written", written, line.size());
    }
    return {};
}

// Until `fsync` succeeds the line may exist only in memory and be lost with the power, so the
// append does not count as done before that.
Status flush_file(int fd, const std::string& path) {
    if (int fault = injected_write_fault(WriteStep::Flush, path)) {
        return fail(system_error_text(fault));
    }
    if (::fsync(fd) != 0) return fail(system_error_text(errno));
    return {};
}

// Writes and flushes the line, or leaves the file at its length before, under the ledger's
// lock: a cut back never takes a line that another game appended meanwhile.
Status append_line(const LedgerFile& file, std::string_view line) {
    if (!file.is_open()) return fail("the ledger is not open");
    auto lock = lock_state_file(file.path());
    if (!lock) return fail(lock.error());
    // The length to return to, taken under the lock and before the write. With 400 bytes here and
    // 30 of 80 written, the file is 430 bytes long and is cut back to 400.
    const off_t before = ::lseek(file.fd(), 0, SEEK_END);
    if (before < 0) return fail(system_error_text(errno));
    Status appended = write_line(file.fd(), line, file.path());
    if (appended) appended = flush_file(file.fd(), file.path());
    if (appended) return {};
    // The cut is flushed as well, or the torn line could return after a crash. If the cut fails,
    // that is only logged; the caller gets the failure of the write or flush that led here.
    if (::ftruncate(file.fd(), before) != 0 || ::fsync(file.fd()) != 0) {
        logf("buy: the ledger could not be cut back to {} bytes: {}", before,
             system_error_text(errno));
    }
    return appended;
}

}  // namespace

Status append_ledger_event(LedgerFile& file, const LedgerSubject& subject, PurchaseEvent event,
                           std::optional<uint32_t> transaction) {
    const LedgerRecord record{ledger_time(), subject, event, transaction};
    const std::string line = format_ledger_line(record);
    // Drops the line feed that `format_ledger_line` puts last, as `parse_ledger_record` takes a
    // line without its end.
    const std::string_view shown(line.data(), line.size() - 1);
    // A line that would not read back would stop every later replay.
    Status appended;
    if (auto readable = parse_ledger_record(shown); !readable) {
        appended = fail(readable.error());
    } else if (shown.find('\n') != std::string_view::npos) {
        // The parser splits at tabs only, so a line feed inside the save set passes it as part of
        // that field. In the file it would break the record into two incomplete lines.
        appended = fail("the line holds a line break");
    } else {
        appended = append_line(file, line);
    }
    if (appended) return {};
    logf("buy: ledger write failed ({}), check: {}", appended.error(), shown);
    return failf("cannot save payment history: {}", appended.error());
}

}  // namespace marrowick
