// A structure whose name another tool stored beyond code page 437 still lists its elements:
// the buffers hold only a look-alike of the name, which the stored elements' key does not
// equal, so the list must not keep its reads to the look-alike's elements.
#include <gtest/gtest.h>

#include <string>

#include "elements/element_family.h"
#include "model/files.h"
#include "model/work_list.h"
#include "model/work_list_file.h"
#include "support/child_family.h"
#include "support/temp_dir.h"
#include "support/test_storage.h"

namespace zeb::test {
namespace {

TEST(ForeignParentName, TheElementsOfAStructureNamedBeyondCodePage437AreListedAndKeptByACommit) {
    TempDir dir;
    bindDictionaryFiles(testDriver(dir.path()));
    for (RecordFile* file : {&StructureFile(), &ElementsFile()}) {
        ASSERT_EQ(Status::Ok, file->create());
        ASSERT_EQ(Status::Ok, file->open(OpenMode::Shared));
    }
    const std::string foreign = "Bestellungen \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC";  // Bestellungen – 日本
    {
        RawSql structures{dir.path(), "STRUCTURE"};
        ASSERT_TRUE(structures.exec("INSERT INTO STRUCTURE (PROJECT_NO, STRUCTURE) VALUES (3, " + sqlText(foreign) + ")"));
        RawSql elements{dir.path(), "ELEMENTS"};
        for (const char* name : {"AMOUNT", "CODE", "DATE"})
            ASSERT_TRUE(elements.exec("INSERT INTO ELEMENTS (PROJECT_NO, STRUCTURE, ELEMENT) VALUES (3, " + sqlText(foreign) +
                                      ", '" + name + "')"));
    }
    // The structure as the picker leaves it: in the buffers, its name as the file keeps it.
    clearBuffers(StructureFile());
    ASSERT_EQ(Status::Ok, StructureFile().set(STR_STRUCTURE_KEY));
    ASSERT_EQ(Status::Ok, StructureFile().next());
    ASSERT_TRUE(StructureFile().storedText(StructureField::STRUCTURE));

    WorkList list(ElementsLayout, ELE_ELEMENT_KEY, kElementLineSize);
    for (const std::string& heading : elementHeadings()) ASSERT_EQ(Status::Ok, list.addHeading(heading));
    const ChildFamily family = elementFamily();
    ASSERT_EQ(Status::Ok, loadChildren(list, family));
    EXPECT_EQ(list.headings() + 3, list.entries());

    // A commit of the list as loaded keeps every element where it was.
    const CommitOutcome outcome = commitChildren(list, family, 5);
    ASSERT_EQ(CommitOutcome::Result::Written, outcome.result) << outcome.errorText;
    RawSql elements{dir.path(), "ELEMENTS"};
    EXPECT_EQ("3", elements.scalar("SELECT count(*) FROM ELEMENTS WHERE STRUCTURE = " + sqlText(foreign)));
}

}  // namespace
}  // namespace zeb::test
