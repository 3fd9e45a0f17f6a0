/*
 * Holds the site's style sheet and search script as fixed texts. The script does nothing unless
 * the page has the search box, the result list and the status line. It reads the global
 * ZEBDICT_INDEX, whose entries carry n (the name matched and shown), u (the link, put after the
 * box's data-root) and d (the text behind the name). Typing, submitting the form or a q parameter
 * in the address starts a run, which empties the list and filters the index again, ignoring case.
 * Links stop at 50 but counting goes on: 73 matches give "73 found; the first 50 are shown."
 */
#include "commands/site/site_assets.h"

namespace zeb::commands::site {

const char* const kStyleSheet = R"css(/* zebdict documentation site */
body { font-family: system-ui, -apple-system, "Segoe UI", Helvetica, Arial, sans-serif; margin: 0 auto;
       max-width: 72rem; padding: 0 1rem 2rem; line-height: 1.45; color: #111; background: #fff; }
header { border-bottom: 1px solid #888; padding: 0.5rem 0; display: flex; flex-wrap: wrap; gap: 1rem;
         justify-content: space-between; }
.trail { list-style: none; margin: 0; padding: 0; display: flex; flex-wrap: wrap; }
.trail li + li::before { content: "\203A"; padding: 0 0.4rem; }
.search label { display: block; font-size: 0.85rem; }
.search input { width: 18rem; max-width: 100%; font: inherit; padding: 0.2rem; }
#search-results { margin: 0.3rem 0 0; padding-left: 1.2rem; max-height: 20rem; overflow: auto; }
#search-status { margin: 0.2rem 0 0; font-size: 0.85rem; }
table { border-collapse: collapse; margin: 0.5rem 0 1.5rem; width: 100%; }
caption { text-align: left; font-weight: bold; padding: 0.3rem 0; }
th, td { border: 1px solid #999; padding: 0.25rem 0.5rem; text-align: left; vertical-align: top; }
thead th { background: #eee; }
tbody th { font-weight: normal; }
a { color: #0645ad; }
.memo { white-space: normal; }
.drift { border-left: 0.3rem solid #b35900; padding-left: 0.6rem; }
.drift strong::before { content: "\26A0  "; }
figure.diagram { margin: 1rem 0; overflow: auto; border: 1px solid #ccc; }
figure.diagram figcaption { font-size: 0.85rem; padding: 0.3rem; }
figure.diagram svg { max-width: none; height: auto; }
dl.facts { display: grid; grid-template-columns: max-content 1fr; gap: 0.2rem 1rem; }
dl.facts dt { font-weight: bold; }
dl.facts dd { margin: 0; }
@media print {
  header .search, #search-results { display: none; }
  body { max-width: none; font-size: 10pt; }
  a { color: inherit; text-decoration: none; }
  table, figure { page-break-inside: auto; }
  tr, figure.diagram svg { page-break-inside: avoid; }
  figure.diagram { border: none; overflow: visible; }
}
)css";

// The index is a script of its own (search-index.js sets ZEBDICT_INDEX) rather than a JSON file
// read with fetch: browsers refuse fetch on pages opened from the file system.
const char* const kSearchScript = R"js(// zebdict documentation site: search over structure and element names, offline.
(function () {
  "use strict";
  var box = document.getElementById("search");
  var list = document.getElementById("search-results");
  var status = document.getElementById("search-status");
  if (!box || !list || !status) return;
  var index = window.ZEBDICT_INDEX || [];
  var root = box.getAttribute("data-root") || "";
  var limit = 50;
  function run() {
    var query = box.value.trim().toLowerCase();
    while (list.firstChild) list.removeChild(list.firstChild);
    if (query === "") { status.textContent = ""; return; }
    var found = 0;
    for (var i = 0; i < index.length; i++) {
      var entry = index[i];
      if (entry.n.toLowerCase().indexOf(query) < 0) continue;
      found++;
      if (found > limit) continue;
      var item = document.createElement("li");
      var anchor = document.createElement("a");
      anchor.href = root + entry.u;
      anchor.textContent = entry.n;
      item.appendChild(anchor);
      item.appendChild(document.createTextNode(" \u2013 " + entry.d));
      list.appendChild(item);
    }
    status.textContent = found === 0 ? "Nothing found." :
      (found > limit ? found + " found; the first " + limit + " are shown." : found + " found.");
  }
  box.addEventListener("input", run);
  box.form.addEventListener("submit", function (event) { event.preventDefault(); run(); });
  var asked = new URLSearchParams(window.location.search).get("q");
  if (asked) { box.value = asked; run(); }
})();
)js";

}  // namespace zeb::commands::site
