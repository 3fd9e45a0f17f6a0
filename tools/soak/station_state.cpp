/*
 * Reads one station's records back from the PROJECT and STRUCTURE tables into a StationState, and
 * turns such a state into a line of text and back. Each query of readStationState goes through one
 * helper that picks the server or the SQLite file. Trouble is appended to the caller's oddities
 * rather than thrown, so a returned state may be partial and counts only if that list stayed
 * empty.
 */
#include "station_state.h"

#include <sstream>

namespace zeb::soak {
namespace {

std::string quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("''") : std::string(1, c);
    return q + "'";
}

// Every row of `sql` on `file`, each as its columns' text. A read that fails is an oddity, never
// fewer rows. On the server the test storage's schema of `dir` holds the files.
std::vector<std::vector<std::string>> rows(const std::filesystem::path& dir, const std::string& file, const std::string& sql,
                                           std::vector<std::string>& oddities) {
    if (test::onPostgres()) {
        test::RawSql raw{dir, file};
        std::string error;
        auto out = raw.rows(sql, &error);
        if (!error.empty()) oddities.push_back("cannot read the files: " + error);
        return out;
    }
    test::RawDb db{dir / (file + ".db")};
    std::vector<std::vector<std::string>> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        oddities.push_back("cannot read the files: " + std::string(sqlite3_errmsg(db.get())));
        return out;
    }
    int rc;
    // The last code outlives the loop, so a normal end can be told from a failure; rows read
    // before a failure are still returned.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const auto* p = sqlite3_column_text(st, c);
            // SQL NULL arrives as a null pointer, which std::string cannot take, so NULL and empty
            // text look the same to callers here.
            row.emplace_back(p ? reinterpret_cast<const char*>(p) : "");
        }
        out.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) oddities.push_back("a read of the files failed: " + std::string(sqlite3_errmsg(db.get())));
    sqlite3_finalize(st);
    return out;
}

// The set is sorted, so equal sets give equal text. A name holding '|' would come back from split
// as two.
std::string joined(const std::set<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : "|") + n;
    return out;
}

std::set<std::string> split(const std::string& text) {
    std::set<std::string> out;
    std::stringstream in(text);
    for (std::string n; std::getline(in, n, '|');)
        if (!n.empty()) out.insert(n);
    return out;
}

}  // namespace

double homeNumber(int station) { return station + 1; }
std::string homeName(int station) { return "s" + std::to_string(station) + "home"; }
// The letter after the number keeps stations apart: "s1x" does not match a name of station 12,
// which starts "s12x".
std::string extraPrefix(int station) { return "s" + std::to_string(station) + "x"; }

StationState readStationState(const std::filesystem::path& dir, int station, std::vector<std::string>& oddities) {
    StationState s;
    // std::to_string prints a double with six decimals, so station 2 asks for PROJECT_NO =
    // 3.000000, a numeric literal.
    const std::string number = std::to_string(homeNumber(station));
    const std::string who = "station " + std::to_string(station) + ": ";
    {
        const auto home = rows(dir, "PROJECT", "SELECT PROJECT_NAME FROM PROJECT WHERE PROJECT_NO = " + number, oddities);
        // A failed read can add this oddity too, as it may return no rows; with several rows the
        // first gives the name.
        if (home.size() != 1) oddities.push_back(who + std::to_string(home.size()) + " home projects");
        if (!home.empty()) s.home = home[0][0];
        const std::string prefix = extraPrefix(station);
        for (const auto& r : rows(dir, "PROJECT", "SELECT PROJECT_NAME, PROJECT_MILES, PROJECT_TEXT FROM PROJECT "
                                      "WHERE substr(PROJECT_NAME, 1, " + std::to_string(prefix.size()) + ") = " +
                                          quoted(prefix),
                                      oddities)) {
            if (!s.extras.insert(r[0]).second) oddities.push_back(who + "project " + r[0] + " twice");
            if (!r[1].empty() || !r[2].empty()) oddities.push_back(who + "project " + r[0] + " has fields never typed");
        }
    }
    for (const auto& r : rows(dir, "STRUCTURE", "SELECT STRUCTURE, DESCRIPTION, CATEGORY, STATUS, NARRATIVE FROM STRUCTURE "
                                  "WHERE PROJECT_NO = " + number,
                                  oddities)) {
        // The set would swallow a duplicate silently; the failed insert is what reveals it.
        if (!s.structures.insert(r[0]).second) oddities.push_back(who + "structure " + r[0] + " twice");
        if (!r[1].empty() || !r[2].empty() || r[3] != "0" || !r[4].empty())
            oddities.push_back(who + "structure " + r[0] + " has fields never typed");
    }
    return s;
}

int blankProjects(const std::filesystem::path& dir) {
    test::RawSql raw{dir, "PROJECT"};
    const std::string n = raw.scalar("SELECT count(*) FROM PROJECT WHERE PROJECT_NAME = ''");
    // std::stoi throws on empty text, so that counts as 0.
    return n.empty() ? 0 : std::stoi(n);
}

// Home "s0h0.3" with extras "s0x0.1" and "s0x0.2" and no structures gives "s0h0.3", a tab,
// "s0x0.1|s0x0.2" and a closing tab.
std::string encode(const StationState& s) { return s.home + "\t" + joined(s.extras) + "\t" + joined(s.structures); }

// Fields are read in the order encode writes them; a missing one leaves its part empty.
StationState decode(const std::string& line) {
    StationState s;
    std::stringstream in(line);
    std::string extras, structures;
    std::getline(in, s.home, '\t');
    std::getline(in, extras, '\t');
    std::getline(in, structures, '\t');
    s.extras = split(extras);
    s.structures = split(structures);
    return s;
}

std::string describe(const StationState& s) {
    return "{home \"" + s.home + "\", projects [" + joined(s.extras) + "], structures [" + joined(s.structures) + "]}";
}

}  // namespace zeb::soak
