/*
 * Numbers the menu's entries in one walk that both lookups share, so a number means the same entry
 * to each; a number the walk does not reach yields nullptr or false.
 */
#include "shell/message_dialogs.h"
#include "shell/program.h"

namespace {

// Walks the menu in numbering order; `visit` returns true to stop.
template <class Visit>
void eachNumbered(const std::vector<MenuBarChoice>& bar, Visit visit) {
    // Counts down before each visit: a first bar entry with two items takes -1, its items -2 and
    // -3, the next bar entry -4.
    int number = 0;
    for (const MenuBarChoice& entry : bar) {
        if (visit(--number, entry, static_cast<const MenuChoice*>(nullptr))) return;
        for (const MenuChoice& item : entry.items)
            if (visit(--number, entry, &item)) return;
    }
}

}  // namespace

std::vector<zeb::MenuEntryDecl> MenuTable::entries() const {
    std::vector<zeb::MenuEntryDecl> out;
    for (const MenuBarChoice& entry : bar_) {
        zeb::MenuEntryDecl decl{entry.text, {}};
        for (const MenuChoice& item : entry.items) decl.items.push_back(item.text);
        out.push_back(std::move(decl));
    }
    return out;
}

Procedure MenuTable::procedureFor(int number) const {
    Procedure found = nullptr;
    eachNumbered(bar_, [&](int n, const MenuBarChoice& entry, const MenuChoice* item) {
        if (n != number) return false;
        found = item ? item->procedure : (entry.items.empty() ? entry.procedure : nullptr);
        return true;
    });
    return found;
}

bool MenuTable::leaves(int number) const {
    bool leaving = false;
    eachNumbered(bar_, [&](int n, const MenuBarChoice& entry, const MenuChoice* item) {
        if (n != number) return false;
        // An item without a procedure does not leave; only a bar entry with neither items nor a
        // procedure does.
        leaving = !item && entry.items.empty() && !entry.procedure;
        return true;
    });
    return leaving;
}

void ProcedureNotYetDefined() {
    MessageLine2 = "Procedure Not Yet Defined";
    ShowMessage();
}
