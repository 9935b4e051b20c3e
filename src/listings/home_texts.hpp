// The directory's own texts of a home, from properties/homes.tsv: a title, a subtitle, a
// description and a location, which its listing shows in place of the built-in ones.
// Threads: any thread (plain values).
#pragma once

#include <string>
#include <unordered_map>

#include "property_rows/property.hpp"

namespace marrowick {

struct HomeTexts {
    std::string title;
    std::string subtitle;
    std::string description;
    std::string location;

    friend bool operator==(const HomeTexts&, const HomeTexts&) = default;
};

// The directory's texts by home (also called the homes map).
using HomesMap = std::unordered_map<PropertyKey, HomeTexts>;

}  // namespace marrowick
