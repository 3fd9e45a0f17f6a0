/*
 * Exercises MemoryList, a list of fixed-size byte entries counted from 1, with an optional key
 * that keeps them sorted. Calls such as get, getByKey and the adds make an entry current, and
 * putBack and deleteCurrent then act on that entry, so many tests call get first only to choose a
 * target. Results come back as a Status, which lastStatus repeats. Small helpers build
 * blank-padded entries and turn them back into text, so whole lists can be compared as strings.
 * The later tests replay long operation sequences against a plain vector or check the order after
 * thousands of adds.
 */
#include "runtime/lists/memory_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace zeb {
namespace {

// A small entry: an 8-character name (the key) and a 4-character tag telling entries apart.
constexpr std::size_t kEntrySize = 12;
using Entry = std::array<std::byte, kEntrySize>;

// Longer input is cut and shorter input padded with blanks, so the two copies fill all 12 bytes
// and equal names give equal key bytes.
Entry entry(std::string_view name, std::string_view tag = "") {
    Entry e;
    std::string text = std::string(name).substr(0, 8);
    text.resize(8, ' ');
    std::string t = std::string(tag).substr(0, 4);
    t.resize(4, ' ');
    std::memcpy(e.data(), text.data(), 8);
    std::memcpy(e.data() + 8, t.data(), 4);
    return e;
}

// Only blanks at the end go: "delta" with tag "1" reads "delta   1", the padding inside the name
// kept, while an entry without a tag reads as its bare name.
std::string text(std::span<const std::byte> e) {
    std::string s(reinterpret_cast<const char*>(e.data()), e.size());
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The list's entries in order, as "name    tag " texts without trailing blanks.
std::vector<std::string> contents(const MemoryList& list) {
    // Reading through view leaves the current entry alone, so a test can still check current()
    // after comparing the contents.
    std::vector<std::string> out;
    for (std::size_t p = 1; p <= list.count(); ++p) out.push_back(text(list.view(p)));
    return out;
}

// The key part is offset 0, length 8: the name alone. Tags take no part in the order, which lets
// tests tell entries with equal keys apart.
MemoryList byName(std::size_t maxBytes = MemoryList::kUnlimited) {
    return MemoryList(kEntrySize, ListKey{std::vector<KeyPart>{{0, 8}}}, maxBytes);
}

TEST(MemoryListTest, AppendAndGetCountFromOne) {
    MemoryList list(kEntrySize);
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(list.current(), 0u);
    for (auto name : {"alpha", "beta", "gamma"}) ASSERT_EQ(list.append(entry(name)), Status::Ok);
    EXPECT_EQ(list.count(), 3u);
    Entry out{};
    EXPECT_EQ(list.get(2, out), Status::Ok);
    EXPECT_EQ(text(out), "beta");
    EXPECT_EQ(list.current(), 2u);
    EXPECT_EQ(lastStatus(), Status::Ok);
}

TEST(MemoryListTest, RefusesPositionsOutsideTheListAndEntriesOfTheWrongSize) {
    MemoryList list(kEntrySize);
    ASSERT_EQ(list.append(entry("alpha")), Status::Ok);
    // The buffer is filled beforehand so that a refused get can be seen to leave it untouched.
    Entry out = entry("keep");
    EXPECT_EQ(list.get(0, out), Status::NoRecord);
    EXPECT_EQ(list.get(2, out), Status::NoRecord);
    EXPECT_EQ(lastStatus(), Status::NoRecord);
    EXPECT_EQ(text(out), "keep");
    // With one entry, positions 1 and 2 would be open to an insert, 2 meaning behind the last; 3
    // would leave a gap.
    EXPECT_EQ(list.insertAt(3, entry("x")), Status::NoRecord);
    std::array<std::byte, 5> small{};
    EXPECT_EQ(list.append(small), Status::InvalidRequest);
    EXPECT_EQ(list.get(1, small), Status::InvalidRequest);
    EXPECT_EQ(list.addInKeyOrder(entry("x")), Status::InvalidRequest);  // no key given
    EXPECT_EQ(list.count(), 1u);
    EXPECT_TRUE(list.view(2).empty());
}

TEST(MemoryListTest, InsertAtPutsTheEntryBeforeThePosition) {
    MemoryList list(kEntrySize);
    ASSERT_EQ(list.append(entry("b")), Status::Ok);
    ASSERT_EQ(list.insertAt(1, entry("a")), Status::Ok);
    EXPECT_EQ(list.current(), 1u);
    // With two entries, position 3 is one past the end, so "d" is appended; the next insert at 3
    // finds "d" there and puts "c" before it.
    ASSERT_EQ(list.insertAt(3, entry("d")), Status::Ok);
    ASSERT_EQ(list.insertAt(3, entry("c")), Status::Ok);
    EXPECT_EQ(contents(list), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(MemoryListTest, AddInKeyOrderSortsAndKeepsEqualKeysInArrivalOrder) {
    MemoryList list = byName();
    // The empty name becomes eight blanks, which sort before letters. "kiwi" comes last so that
    // the final current entry is one in the middle, position 4, and not simply the end of the
    // list.
    const std::pair<const char*, const char*> adds[] = {
        {"mango", "1"}, {"apple", "2"}, {"zebra", "3"}, {"mango", "4"}, {"", "5"}, {"apple", "6"}, {"kiwi", "7"}};
    for (auto [name, tag] : adds) ASSERT_EQ(list.addInKeyOrder(entry(name, tag)), Status::Ok);
    EXPECT_EQ(contents(list), (std::vector<std::string>{"        5", "apple   2", "apple   6", "kiwi    7",
                                                         "mango   1", "mango   4", "zebra   3"}));
    EXPECT_EQ(text(list.view(list.current())), "kiwi    7");  // the added entry is current
}

TEST(MemoryListTest, CallerComparatorOrdersNumbersByValue) {
    // Doubles do not sort by their bytes: 10 would come before 9, negatives after positives.
    constexpr std::size_t size = 8;
    // The comparator receives raw entry bytes and answers negative, zero or positive. The values
    // are copied out because a byte pointer need not be aligned for a double.
    MemoryList list(size, ListKey{EntryCompare{[](const std::byte* a, const std::byte* b) {
                        double x, y;
                        std::memcpy(&x, a, 8);
                        std::memcpy(&y, b, 8);
                        return x < y ? -1 : x > y ? 1 : 0;
                    }}});
    for (double v : {10.0, 9.0, -3.0, 256.0, 0.0}) {
        std::array<std::byte, size> e;
        std::memcpy(e.data(), &v, 8);
        ASSERT_EQ(list.addInKeyOrder(e), Status::Ok);
    }
    std::vector<double> got;
    for (std::size_t p = 1; p <= list.count(); ++p) {
        double v;
        std::memcpy(&v, list.view(p).data(), 8);
        got.push_back(v);
    }
    EXPECT_EQ(got, (std::vector<double>{-3, 0, 9, 10, 256}));
}

TEST(MemoryListTest, KeyOverSeveralFieldsComparesThemInTurn) {
    // Parts are compared in the order given, not by their offset: "c" with tag 1 comes before "a"
    // with tag 2, and the name decides only between the two entries with tag 2.
    MemoryList list(kEntrySize, ListKey{std::vector<KeyPart>{{8, 4}, {0, 8}}});  // tag first, then name
    for (auto [name, tag] : std::initializer_list<std::pair<const char*, const char*>>{
             {"b", "2"}, {"a", "2"}, {"c", "1"}})
        ASSERT_EQ(list.addInKeyOrder(entry(name, tag)), Status::Ok);
    EXPECT_EQ(contents(list), (std::vector<std::string>{"c       1", "a       2", "b       2"}));
}

TEST(MemoryListTest, GetByKeyFindsTheFirstEqualKey) {
    MemoryList list = byName();
    for (auto [name, tag] : std::initializer_list<std::pair<const char*, const char*>>{
             {"delta", "1"}, {"alpha", "2"}, {"delta", "3"}, {"omega", "4"}})
        ASSERT_EQ(list.addInKeyOrder(entry(name, tag)), Status::Ok);
    // The probe's tag lies outside the key and must not affect the match. Since the result
    // overwrites the probe, the search has to be finished with the key before the entry is copied
    // out.
    Entry buffer = entry("delta", "zzzz");
    EXPECT_EQ(list.getByKey(buffer, buffer), Status::Ok);  // probe and result in one buffer
    EXPECT_EQ(text(buffer), "delta   1");
    EXPECT_EQ(list.current(), 2u);

    Entry out = entry("keep");
    // Two kinds of miss: "beta" would belong between existing entries, "zulu" behind the last.
    // Neither may touch the buffer or move the current entry from 2.
    EXPECT_EQ(list.getByKey(entry("beta"), out), Status::RecordNotFound);
    EXPECT_EQ(list.getByKey(entry("zulu"), out), Status::RecordNotFound);
    EXPECT_EQ(lastStatus(), Status::RecordNotFound);
    EXPECT_EQ(text(out), "keep");
    EXPECT_EQ(list.current(), 2u);
}

TEST(MemoryListTest, FirstWithKeyFindsTheFirstEqualKeyWhateverTheHint) {
    MemoryList list = byName();
    for (auto name : {"alpha", "delta", "delta", "delta", "omega"}) ASSERT_EQ(list.addInKeyOrder(entry(name)), Status::Ok);
    Entry e{};
    // Makes the last entry current, a position none of the lookups below returns, so a lookup that
    // moved it would show at the end.
    ASSERT_EQ(list.get(5, e), Status::Ok);
    // No hint, a right one, ones inside the run of equal keys, before it, past the list.
    for (const std::size_t hint : {0u, 2u, 3u, 4u, 1u, 5u, 6u, 99u}) {
        EXPECT_EQ(list.firstWithKey(entry("delta"), hint), 2u) << "hint " << hint;
        // A missing key gives 0, which is no valid position. The hint may speed up the search but
        // must not change the answer.
        EXPECT_EQ(list.firstWithKey(entry("beta"), hint), 0u) << "hint " << hint;
    }
    EXPECT_EQ(list.firstWithKey(entry("alpha"), 1), 1u);
    EXPECT_EQ(list.current(), 5u) << "a lookup without copying leaves the current entry";
}

TEST(MemoryListTest, OverwriteChangesPartOfAnEntryButNeverItsOrder) {
    MemoryList list = byName();
    for (auto name : {"alpha", "delta", "omega"}) ASSERT_EQ(list.addInKeyOrder(entry(name, "old")), Status::Ok);
    const Entry tag = entry("", "new");
    const Entry beta = entry("beta"), zulu = entry("zulu"), a = entry("a");
    // The arguments are position, offset in the entry, and bytes. Here the four tag bytes go to
    // offset 8, behind the key, so the order cannot be affected.
    EXPECT_EQ(list.overwrite(2, 8, std::span(tag).subspan(8)), Status::Ok);
    EXPECT_EQ(text(list.view(2)), "delta   new");
    // A new key that stays between its neighbours is written; one that would move is refused.
    EXPECT_EQ(list.overwrite(2, 0, std::span(beta).first(8)), Status::Ok);
    EXPECT_EQ(list.overwrite(2, 0, std::span(zulu).first(8)), Status::InvalidRequest);
    EXPECT_EQ(text(list.view(2)), "beta    new");
    EXPECT_EQ(list.overwrite(4, 0, std::span(tag).first(1)), Status::NoRecord);
    // Five bytes from offset 8 would end at 13 in an entry of 12. The whole write is refused, not
    // shortened.
    EXPECT_EQ(list.overwrite(1, 8, std::span(a).first(5)), Status::InvalidRequest) << "past the entry";
    EXPECT_EQ(contents(list), (std::vector<std::string>{"alpha   old", "beta    new", "omega   old"}));
}

// Entries far longer than the small ones above, so that a few hundred fill many blocks.
TEST(MemoryListTest, LongEntriesKeepTheirBytesAndPlaceAsTheListGrowsAndShrinks) {
    constexpr std::size_t kLong = 5000;
    // Adding 100000 gives six digits for each n used, so text order equals number order. The other
    // bytes repeat n, which stays below 256, so bytes mixed up between two entries show.
    const auto longEntry = [&](int n) {
        std::vector<std::byte> e(kLong, std::byte{static_cast<unsigned char>(n)});
        const std::string key = std::to_string(100000 + n);
        std::memcpy(e.data(), key.data(), key.size());
        return e;
    };
    MemoryList list(kLong, ListKey{std::vector<KeyPart>{{0, 6}}});
    std::vector<int> model;
    // Keys arrive in rising order, so each add lands at the end and push_back keeps the model in
    // step.
    for (int n = 0; n < 200; ++n) {
        ASSERT_EQ(list.addInKeyOrder(longEntry(n)), Status::Ok);
        model.push_back(n);
    }
    const std::byte* first = list.view(1).data();
    ASSERT_EQ(list.addInKeyOrder(longEntry(200)), Status::Ok);
    EXPECT_EQ(first, list.view(1).data()) << "a growing list never moves an entry";
    model.push_back(200);

    const auto matchesModel = [&] {
        if (list.count() != model.size()) return false;
        for (std::size_t p = 1; p <= model.size(); ++p) {
            const auto e = list.view(p);
            const auto want = longEntry(model[p - 1]);
            if (!std::equal(e.begin(), e.end(), want.begin(), want.end())) return false;
        }
        return true;
    };
    // Deleted from the middle, every other entry, then all: each delete keeps the rest intact.
    std::vector<std::byte> out(kLong);
    // A delete moves the later entries down by one while p moves up by two, so the entries removed
    // are 1, 4, 7 and so on. The model must lose the same index in the same round.
    for (std::size_t p = 2; p <= model.size(); p += 2) {
        ASSERT_EQ(list.get(p, out), Status::Ok);
        ASSERT_EQ(list.deleteCurrent(), Status::Ok);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(p - 1));
    }
    ASSERT_TRUE(matchesModel());
    while (list.count() > 0) {
        // Position 1 + count / 2 is index size / 2 in the model, which counts from 0. The model
        // still has its old size when its own erase computes that index, so both drop the same
        // entry.
        ASSERT_EQ(list.get(1 + list.count() / 2, out), Status::Ok);
        ASSERT_EQ(list.deleteCurrent(), Status::Ok);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(model.size() / 2));
        ASSERT_TRUE(matchesModel()) << list.count() << " entries left";
    }
    // Falling keys, 150, 143 down to 3, each go in front of the entries already there, so the
    // model inserts at its beginning.
    for (int n = 150; n > 0; n -= 7) ASSERT_EQ(list.addInKeyOrder(longEntry(n)), Status::Ok);
    for (int n = 150; n > 0; n -= 7) model.insert(model.begin(), n);
    EXPECT_TRUE(matchesModel()) << "grown again after emptying";
}

TEST(MemoryListTest, GetByKeyStillFindsEntriesPlacedOutOfOrder) {
    MemoryList list = byName();
    // append ignores the key, leaving zebra, apple, mango. A search relying on key order would
    // look at apple, then mango, find both smaller and miss zebra at the front, so getByKey has to
    // cope with an unsorted list.
    for (auto name : {"zebra", "apple", "mango"}) ASSERT_EQ(list.append(entry(name)), Status::Ok);
    Entry out{};
    for (auto name : {"zebra", "apple", "mango"}) {
        ASSERT_EQ(list.getByKey(entry(name), out), Status::Ok) << name;
        EXPECT_EQ(text(out), name);
    }
}

TEST(MemoryListTest, PutBackMovesTheEntryToItsNewPlace) {
    MemoryList list = byName();
    for (auto name : {"b", "d", "f", "h"}) ASSERT_EQ(list.addInKeyOrder(entry(name)), Status::Ok);
    Entry e{};
    ASSERT_EQ(list.get(1, e), Status::Ok);
    // putBack replaces the current entry, here "b", and the current position follows it to its new
    // place. That is why the next putBack, with no get between, replaces "g".
    ASSERT_EQ(list.putBack(entry("g")), Status::Ok);  // renamed: moves forward
    EXPECT_EQ(contents(list), (std::vector<std::string>{"d", "f", "g", "h"}));
    EXPECT_EQ(list.current(), 3u);
    ASSERT_EQ(list.putBack(entry("a")), Status::Ok);  // and back to the front
    EXPECT_EQ(contents(list), (std::vector<std::string>{"a", "d", "f", "h"}));
    EXPECT_EQ(list.current(), 1u);
    ASSERT_EQ(list.get(4, e), Status::Ok);
    ASSERT_EQ(list.putBack(entry("z", "new")), Status::Ok);  // already at its place
    EXPECT_EQ(contents(list), (std::vector<std::string>{"a", "d", "f", "z       new"}));
    EXPECT_EQ(list.current(), 4u);
    ASSERT_EQ(list.get(2, e), Status::Ok);
    // Replaces "d" at position 2. Its new key equals that of the "f" behind it, so it stays in
    // front, whereas addInKeyOrder would have placed it after its equal.
    ASSERT_EQ(list.putBack(entry("f", "2nd")), Status::Ok);  // equal to its neighbour: in order already
    EXPECT_EQ(contents(list), (std::vector<std::string>{"a", "f       2nd", "f", "z       new"}));
    EXPECT_EQ(list.current(), 2u);
}

TEST(MemoryListTest, PutBackWithoutKeyStaysInPlace) {
    MemoryList list(kEntrySize);
    for (auto name : {"b", "d"}) ASSERT_EQ(list.append(entry(name)), Status::Ok);
    Entry e{};
    ASSERT_EQ(list.get(1, e), Status::Ok);
    // Without a key there is no order to restore, so "z" simply takes the place of "b" ahead of
    // "d".
    ASSERT_EQ(list.putBack(entry("z")), Status::Ok);
    EXPECT_EQ(contents(list), (std::vector<std::string>{"z", "d"}));
}

TEST(MemoryListTest, DeleteCurrentLeavesNoEntryCurrent) {
    MemoryList list(kEntrySize);
    EXPECT_EQ(list.deleteCurrent(), Status::InvalidRequest);
    for (auto name : {"a", "b", "c"}) ASSERT_EQ(list.append(entry(name)), Status::Ok);
    Entry e{};
    ASSERT_EQ(list.get(2, e), Status::Ok);
    EXPECT_EQ(list.deleteCurrent(), Status::Ok);
    EXPECT_EQ(contents(list), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(list.current(), 0u);
    // After the delete "c" has moved into position 2. With no entry current, a repeated
    // deleteCurrent cannot remove it by accident, and putBack has nothing to replace.
    EXPECT_EQ(list.deleteCurrent(), Status::InvalidRequest);
    EXPECT_EQ(list.putBack(entry("x")), Status::InvalidRequest);
    EXPECT_EQ(list.count(), 2u);
    EXPECT_EQ(list.clear(), Status::Ok);
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(list.current(), 0u);
}

TEST(MemoryListTest, AppendingAViewOfItsOwnEntryCopiesIt) {
    MemoryList list(kEntrySize);
    ASSERT_EQ(list.append(entry("first")), Status::Ok);
    // The source bytes lie inside the list being changed. Inserting at the front shifts the
    // positions behind it, so the entry must be copied correctly even though the view points into
    // the list's own storage.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(list.insertAt(1, list.view(list.count())), Status::Ok);
    EXPECT_EQ(list.count(), 101u);
    for (std::size_t p = 1; p <= list.count(); ++p) ASSERT_EQ(text(list.view(p)), "first");
}

// An entry written in place goes where addInKeyOrder puts the same entry; without room the
// writer is not called and nothing changes.
TEST(MemoryListTest, AnEntryWrittenInPlaceTakesItsKeyOrderPlace) {
    MemoryList list = byName(4 * kEntrySize);
    const std::pair<const char*, const char*> adds[] = {{"mango", "1"}, {"apple", "2"}, {"mango", "3"}, {"", "4"}};
    for (auto [name, tag] : adds) {
        const Entry e = entry(name, tag);
        // The list can learn the key only from what the writer puts into the room, so the place is
        // settled after the call. A failed assertion inside the lambda leaves just the lambda.
        ASSERT_EQ(list.addInKeyOrderWith([&](std::span<std::byte> room) {
            ASSERT_EQ(room.size(), kEntrySize);
            std::memcpy(room.data(), e.data(), kEntrySize);
        }),
                  Status::Ok);
        EXPECT_EQ(text(list.view(list.current())), text(e));  // the added entry is current
    }
    EXPECT_EQ(contents(list), (std::vector<std::string>{"        4", "apple   2", "mango   1", "mango   3"}));
    bool called = false;
    // Four entries of 12 bytes use up the limit of 48, so the fifth is refused before any room is
    // handed out.
    EXPECT_EQ(list.addInKeyOrderWith([&](std::span<std::byte>) { called = true; }), Status::NoMemory);
    EXPECT_FALSE(called);
    EXPECT_EQ(list.count(), 4u);
}

TEST(MemoryListTest, RunningOutOfMemoryIsStatus8AndChangesNothing) {
    MemoryList list = byName(3 * kEntrySize);
    for (auto name : {"c", "a", "b"}) ASSERT_EQ(list.addInKeyOrder(entry(name)), Status::Ok);
    EXPECT_EQ(list.addInKeyOrder(entry("d")), Status::NoMemory);
    // Pins the numeric value of NoMemory. It must be read before another list call replaces the
    // last status.
    EXPECT_EQ(code(lastStatus()), 8);
    EXPECT_EQ(list.append(entry("d")), Status::NoMemory);
    EXPECT_EQ(list.insertAt(1, entry("d")), Status::NoMemory);
    EXPECT_EQ(contents(list), (std::vector<std::string>{"a", "b", "c"}));
    // Entries arrived as c, a, b, so the last one added stands at 2; the three refused calls must
    // not have moved that.
    EXPECT_EQ(list.current(), 2u);  // still the last entry added
    Entry e{};
    ASSERT_EQ(list.get(1, e), Status::Ok);
    ASSERT_EQ(list.deleteCurrent(), Status::Ok);
    EXPECT_EQ(list.addInKeyOrder(entry("d")), Status::Ok);  // room again after a delete
}

TEST(MemoryListTest, MatchesASimpleModelUnderMixedOperations) {
    MemoryList list = byName();
    std::vector<std::string> model;  // the names in list order
    std::uint32_t seed = 99;
    // The fixed seed makes a failure repeatable, and unsigned overflow simply wraps. The low eight
    // bits are dropped because in such a generator they repeat after short cycles, which would
    // spoil the choice modulo 4.
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (int i = 0; i < 3000; ++i) {
        // Names run from 10000 to 14999, always five digits, so they sort alike as text and as
        // numbers, and the same name can come up again.
        const std::string name = std::to_string(10000 + next() % 5000);
        switch (next() % 4) {
            case 0:
            case 1: {
                ASSERT_EQ(list.addInKeyOrder(entry(name)), Status::Ok);
                // upper_bound gives the place behind equal names, the same arrival order that
                // addInKeyOrder keeps.
                model.insert(std::upper_bound(model.begin(), model.end(), name), name);
                break;
            }
            case 2:
                if (!model.empty()) {
                    const std::size_t p = 1 + next() % model.size();
                    Entry e{};
                    ASSERT_EQ(list.get(p, e), Status::Ok);
                    ASSERT_EQ(list.deleteCurrent(), Status::Ok);
                    model.erase(model.begin() + static_cast<std::ptrdiff_t>(p - 1));
                }
                break;
            case 3:
                if (!model.empty()) {
                    const std::size_t p = 1 + next() % model.size();
                    Entry e{};
                    ASSERT_EQ(list.get(p, e), Status::Ok);
                    ASSERT_EQ(list.putBack(entry(name)), Status::Ok);
                    model.erase(model.begin() + static_cast<std::ptrdiff_t>(p - 1));
                    // Moving is modelled as erase and insert. putBack may leave an entry in front
                    // of its equals, but entries here carry no tag, so equal names look the same
                    // and the comparison still holds.
                    model.insert(std::upper_bound(model.begin(), model.end(), name), name);
                    ASSERT_EQ(text(list.view(list.current())), name);
                }
                break;
        }
        ASSERT_EQ(list.count(), model.size());
    }
    EXPECT_EQ(contents(list), model);
}

TEST(MemoryListTest, StaysSortedUnderManyRandomAdds) {
    MemoryList list = byName();
    std::uint32_t seed = 12345;
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 1103515245u + 12345u;
        char name[9];
        // The shifted seed is at most 16777215, so eight digits with leading zeros fill the key
        // exactly, and the ninth char holds the terminator.
        std::snprintf(name, sizeof name, "%08u", (seed >> 8) % 100000000u);
        ASSERT_EQ(list.addInKeyOrder(entry(name)), Status::Ok);
    }
    // Comparing neighbours from position 2 on is enough to prove the whole order; equal names are
    // allowed.
    for (std::size_t p = 2; p <= list.count(); ++p)
        ASSERT_LE(text(list.view(p - 1)), text(list.view(p))) << p;
}

}  // namespace
}  // namespace zeb
