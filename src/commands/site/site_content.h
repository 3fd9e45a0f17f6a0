#pragma once
// What the documentation site shows, read from the five files before a page is written: the
// projects with their dictionaries and the schemas they design, the library, and (with
// --against) how a live database differs from each design.
#include <optional>
#include <string>
#include <vector>

#include "commands/diff_schema.h"
#include "model/project_dictionary.h"
#include "model/schema.h"

namespace zeb::commands::site {

struct SiteProject {
    double number = 0;
    std::string name;
    std::string started;    // "2026-12-01", "" for no date
    std::string completed;
    std::string milestone;
    std::string comments;
    model::ProjectDictionary dictionary;
    model::Schema design;                    // the tables the dictionary designs for PostgreSQL, with their keys
    std::vector<std::string> designNotes;    // what the design took with a guess or could not build
    // With --against: what differs between the design and the live database.
    std::optional<std::vector<SchemaDifference>> drift;
};

struct SiteContent {
    std::vector<SiteProject> projects;      // by number
    std::vector<model::DictionaryLibraryEntry> library;  // by name
    std::string against;                    // the live database as the pages name it ("" without --against)
};

// Reads every project (or project `only`) and the library. false, with the reason, when a file
// cannot be read or `only` does not exist.
bool loadSiteContent(std::optional<double> only, SiteContent& out, std::string& error);

}  // namespace zeb::commands::site
