// Settings stores rooted in a temporary folder: the settings file and the per-user store.
#include "platform/exceptions.h"
#include "platform/settings.h"
#include "tests/support/testseams.h"

#include "tests/support/tempdir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary folder, and the checks below show relative settings names
// landing under it. The members must stay in this order, because root is computed from dir and
// rooted is built from root.
class SettingsTest : public ::testing::Test {
protected:
    ravelda::test::TempDir dir;
    QString root = QString::fromStdString(dir.path().string());
    TTestSettingsRoot rooted{root};
};

TEST_F(SettingsTest, WritesAndReadsBackAcrossInstances) {
    {
        TIniFile ini("grid.ini");
        ini.WriteString("wwDBGrid1", "Tabella", "30;Tabella;F");
        ini.WriteInteger("wwDBGrid1", "Count", 4);
        ini.WriteBool("Other", "On", true);
    }
    EXPECT_TRUE(QFile::exists(root + "/grid.ini"));
    TIniFile ini("grid.ini");
    EXPECT_EQ(ini.ReadString("WWDBGRID1", "tabella", "x"), "30;Tabella;F"); // case-insensitive
    EXPECT_EQ(ini.ReadInteger("wwDBGrid1", "Count", 0), 4);
    // The stored value "30;Tabella;F" is not a number, so the supplied default of -1 comes back.
    EXPECT_EQ(ini.ReadInteger("wwDBGrid1", "Tabella", -1), -1); // not a number: the default
    EXPECT_TRUE(ini.ReadBool("Other", "On", false));
    // Sections and keys come back in the order they were first written, spelled as written, even
    // though lookups ignore case.
    EXPECT_EQ(ini.ReadSections(), (QStringList{"wwDBGrid1", "Other"}));
    EXPECT_EQ(ini.ReadSection("wwDBGrid1"), (QStringList{"Tabella", "Count"}));
    EXPECT_EQ(ini.ReadString("Missing", "x", "default"), "default");
}

TEST_F(SettingsTest, EraseAndDelete) {
    TIniFile ini("a.ini");
    ini.WriteString("S", "A", "1");
    ini.WriteString("S", "B", "2");
    ini.WriteString("T", "C", "3");
    // DeleteKey is given "a" and still removes "A", so names match case-insensitively;
    // EraseSection("t") below likewise removes "T".
    ini.DeleteKey("S", "a");
    EXPECT_FALSE(ini.ValueExists("S", "A"));
    EXPECT_TRUE(ini.ValueExists("S", "B"));
    ini.EraseSection("t");
    EXPECT_FALSE(ini.SectionExists("T"));
    // UpdateFile writes the changes while ini is still alive, so the second instance reads the
    // file with only section S left.
    ini.UpdateFile();
    TIniFile again("a.ini");
    EXPECT_EQ(again.ReadSections(), QStringList{"S"});
}

// A "]" in a section name, an "=" in a key or a newline in a value would each break the line-based
// file. Each such write throws EInOutError and stores nothing.
TEST_F(SettingsTest, RefusesEntriesThatWouldCorruptTheFile) {
    TIniFile ini("b.ini");
    EXPECT_THROW(ini.WriteString("S]", "A", "1"), EInOutError);
    EXPECT_THROW(ini.WriteString("S", "A=B", "1"), EInOutError);
    EXPECT_THROW(ini.WriteString("S", "A", "two\nlines"), EInOutError);
    EXPECT_TRUE(ini.ReadSections().isEmpty());
}

TEST_F(SettingsTest, RegistryKeysLiveUnderTheRoot) {
    {
        // The backslash-separated key becomes nested folders under root/registry, with ".ini"
        // added to the last part.
        TRegistryIniFile reg("Software\\Ravelda\\Grids");
        reg.WriteString("Form1.wwDBGrid1", "Anno", "4");
    }
    EXPECT_TRUE(QFile::exists(root + "/registry/Software/Ravelda/Grids.ini"));
    // Forward slashes reach the same store as the backslashes used above.
    TRegistryIniFile reg("Software/Ravelda/Grids");
    EXPECT_EQ(reg.ReadString("Form1.wwDBGrid1", "Anno", ""), "4");
    // A key that climbs out with "..", or an empty key, is refused with EInOutError.
    EXPECT_THROW(TRegistryIniFile("Software\\..\\..\\etc"), EInOutError);
    EXPECT_THROW(TRegistryIniFile(""), EInOutError);
}

TEST_F(SettingsTest, AbsoluteFileNamesStayWhereTheyAre) {
    QString path = root + "/sub/abs.ini";
    {
        // An absolute name is used as given rather than rooted, and the write succeeds even though
        // the test never creates the sub folder.
        TIniFile ini(path);
        ini.WriteString("S", "K", "V");
    }
    EXPECT_TRUE(QFile::exists(path));
}

} // namespace
