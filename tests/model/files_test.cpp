// The five dictionary files: layouts, global buffers, clearing, saved copies and binding.
#include <gtest/gtest.h>

#include <cstring>

#include "model/files.h"
#include "model/saved_record.h"
#include "runtime/core/decimal.h"
#include "runtime/records/sqlite_driver.h"
#include "support/temp_dir.h"

namespace {

// Checks the layouts, global buffers, saved copies and file bindings of the five dictionary
// records against one another. The layout test walks this table, while the buffer tests write
// through named members and read back through the layout's offsets, or the other way round, so a
// member and its field declaration cannot drift apart unnoticed. The buffers are globals shared
// between tests, which is why a test that depends on their contents clears or fills them first.
// The last test binds the files to a driver in a temporary directory and sends a record through a
// global buffer to disk and back.
const zeb::RecordLayout* const kLayouts[] = {&ProjectLayout, &StructureLayout, &ElementsLayout, &KeysIndxLayout,
                                             &LibraryLayout};

TEST(DictionaryLayouts, FieldsFillTheRecordWithoutGapsAndKeysNameRealFields) {
    for (const zeb::RecordLayout* layout : kLayouts) {
        std::size_t offset = 0;
        for (const zeb::FieldDecl& f : layout->fields) {
            // The running sum of sizes must equal each declared offset, so a gap, an overlap or a
            // field listed out of order fails at the first field it displaces.
            EXPECT_EQ(offset, f.offset) << layout->fileName << "." << f.name;
            offset += f.size;
        }
        EXPECT_EQ(layout->recordSize, offset) << layout->fileName;
        EXPECT_FALSE(layout->keys.empty()) << layout->fileName;
        // Key fields are indexes into the field list, not byte offsets. The cast to an unsigned
        // type turns a negative index into a huge one, which fails too.
        for (const zeb::KeyDecl& key : layout->keys)
            for (int field : key.fields) EXPECT_LT(static_cast<std::size_t>(field), layout->fields.size());
    }
}

TEST(DictionaryBuffers, FieldNamesAddressTheRecordBytes) {
    const zeb::RecordBuffers b = buffersOf(ELE);
    ASSERT_EQ(576u, b.record.size());
    ASSERT_EQ(600u, b.memo.size());
    ELE.LENGTH = 12.5;
    setText(ELE.COMMENTS, "note");
    const zeb::FieldRef length = zeb::fieldRef(ElementsLayout, b.record, ElementsField::LENGTH);
    EXPECT_EQ(12.5, zeb::loadReal(length.data));
    // The same eight bytes are reached by member name and by layout: LENGTH must start 227 bytes
    // into the 576-byte record.
    EXPECT_EQ(b.record.data() + 227, length.data);
    EXPECT_EQ("note", text(ELE.COMMENTS).substr(0, 4));
    EXPECT_EQ(reinterpret_cast<std::byte*>(ELE.COMMENTS), b.memo.data());
}

TEST(DictionaryBuffers, InitRecordBuffersClearsAllFiveRecordsAndMemos) {
    // The size is that of the whole buffer, memo included. The filler 0x41 is the letter A, so a
    // field that clearing missed reads neither as zero nor as blanks.
    std::memset(static_cast<ProjectRecord*>(&PRO), 0x41, sizeof(ProjectBuffer));
    std::memset(static_cast<StructureRecord*>(&STR), 0x41, sizeof(StructureBuffer));
    std::memset(static_cast<ElementsRecord*>(&ELE), 0x41, sizeof(ElementsBuffer));
    std::memset(static_cast<KeysIndxRecord*>(&KIN), 0x41, sizeof(KeysIndxBuffer));
    std::memset(static_cast<LibraryRecord*>(&LIB), 0x41, sizeof(LibraryBuffer));
    InitRecordBuffers();
    EXPECT_EQ(0.0, PRO.PROJECT_NO);
    EXPECT_EQ(0, PRO.DATE_COMPLETED);
    EXPECT_EQ(std::string(60, ' '), text(PRO.PROJECT_NAME));
    EXPECT_EQ(std::string(3120, ' '), text(PRO.PROJECT_TEXT));
    EXPECT_EQ(0, STR.STATUS);
    EXPECT_EQ(0.0, ELE.COLUMN);
    EXPECT_EQ(std::string(600, ' '), text(KIN.COMMENTS));
    EXPECT_EQ(0, zeb::loadDecimalHundredths(LIB.LENGTH, 3));
    EXPECT_EQ(std::string(180, ' '), text(LIB.TEXT));
    EXPECT_TRUE(zeb::isClear(ProjectLayout, buffersOf(PRO).record));
    EXPECT_TRUE(zeb::isClear(LibraryLayout, buffersOf(LIB).record));
}

TEST(DictionaryBuffers, ClearingAFieldHighGivesItsTopValue) {
    InitRecordBuffers();
    const zeb::RecordBuffers lib = buffersOf(LIB);
    zeb::clearField(zeb::fieldRef(LibraryLayout, lib.record, LibraryField::LENGTH), true);
    // Three bytes of decimal hold at most 99999 hundredths, that is 999.99.
    EXPECT_EQ(99999, zeb::loadDecimalHundredths(LIB.LENGTH, 3));
    zeb::clearField(zeb::fieldRef(ProjectLayout, buffersOf(PRO).record, ProjectField::DATE_OF_PROJECT), true);
    EXPECT_EQ(INT32_MAX, PRO.DATE_OF_PROJECT);
    // One field at its top value is enough for the record to count as not clear.
    EXPECT_FALSE(zeb::isClear(ProjectLayout, buffersOf(PRO).record));
}

TEST(SavedRecord, CopiesAndComparesRecordAndMemoByteForByte) {
    InitRecordBuffers();
    PRO.PROJECT_NO = 7;
    setText(PRO.PROJECT_NAME, "Payroll");
    SavedRecord sav{ProjectLayout};
    sav.copyFrom(buffersOf(PRO));
    EXPECT_TRUE(sav.same(buffersOf(PRO)));
    EXPECT_EQ(7.0, sav.as<ProjectRecord>().PROJECT_NO);

    // The last of the 3120 memo bytes is changed, so a comparison that stops short would miss it.
    // The record part must still compare equal.
    PRO.PROJECT_TEXT[3119] = 'x';
    EXPECT_TRUE(sav.sameRecord(buffersOf(PRO)));
    EXPECT_FALSE(sav.sameMemo(buffersOf(PRO)));
    PRO.DATE_COMPLETED = 1;
    EXPECT_FALSE(sav.sameRecord(buffersOf(PRO)));

    // Copying back has to restore both changes, the memo byte and the date, which shows that the
    // saved copy did not follow the buffer.
    sav.copyTo(buffersOf(PRO));
    EXPECT_TRUE(sav.same(buffersOf(PRO)));
    EXPECT_EQ(0, PRO.DATE_COMPLETED);
}

TEST(DictionaryFiles, AllFiveBindToOneDriverAndOpenOnFirstUse) {
    zeb::test::TempDir dir;
    bindDictionaryFiles(std::make_unique<zeb::SqliteDriver>(dir.path()));
    zeb::RecordFile* files[] = {&ProjectFile(), &StructureFile(), &ElementsFile(), &KeysIndxFile(), &LibraryFile()};
    const char* names[] = {"PROJECT", "STRUCTURE", "ELEMENTS", "KEYS_INDX", "LIBRARY"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(names[i], files[i]->name());
        // Opening does not create a file: it reports FileNotFound until create() has run, and the
        // test then opens the file in a separate step.
        EXPECT_EQ(zeb::Status::FileNotFound, files[i]->open(zeb::OpenMode::Shared));
        ASSERT_EQ(zeb::Status::Ok, files[i]->create()) << names[i];
        ASSERT_EQ(zeb::Status::Ok, files[i]->open(zeb::OpenMode::Shared)) << names[i];
        EXPECT_TRUE(std::filesystem::exists(dir / (std::string(names[i]) + ".db")));
    }
    // The files read into and write from the global buffers.
    clearBuffers(StructureFile());
    STR.PROJECT_NO = 3;
    setText(STR.STRUCTURE, "CUSTOMER");
    setText(STR.NARRATIVE, "who buys");
    ASSERT_EQ(zeb::Status::Ok, StructureFile().add());
    // Without this clearing, the text checked below could be the one typed above and not the one
    // read from disk.
    clearBuffers(StructureFile());
    EXPECT_EQ(std::string(600, ' '), text(STR.NARRATIVE));
    // getByKey takes its key values from the buffer, so they are set again after the clearing.
    STR.PROJECT_NO = 3;
    setText(STR.STRUCTURE, "CUSTOMER");
    ASSERT_EQ(zeb::Status::Ok, StructureFile().getByKey(STR_STRUCTURE_KEY));
    EXPECT_EQ("who buys", text(STR.NARRATIVE).substr(0, 8));

    bindDictionaryFiles(std::make_unique<zeb::SqliteDriver>(dir.path()));  // closes the old binding
    // An exclusive open succeeds here only if the shared open made through the previous binding is
    // gone.
    EXPECT_EQ(zeb::Status::Ok, ProjectFile().open(zeb::OpenMode::Exclusive));
    // Binding once more drops the exclusive open before the temporary directory goes out of scope.
    bindDictionaryFiles(std::make_unique<zeb::SqliteDriver>(dir.path()));
}

}  // namespace
