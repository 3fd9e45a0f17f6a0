#pragma once
// The site's own style sheet and search script: fixed texts, written once at the site's top.
namespace zeb::commands::site {

extern const char* const kStyleSheet;    // style.css: plain, readable without colour, with a print style
extern const char* const kSearchScript;  // search.js: filters search-index.js as the user types

}  // namespace zeb::commands::site
