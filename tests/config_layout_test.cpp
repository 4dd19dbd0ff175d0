/*
 * Reads layout texts into Model.pagecfg2 and checks the elements, the console messages and the
 * written form. Each test puts its text into one scratch file, reads it and then looks at the
 * global Model, which the next read replaces. Positions belong to a 480x272 screen; a section for
 * 320x240 is used only when the bigger one is absent, and is then moved to the middle. The last
 * layout test writes a record out and reads it back, so parser and writer have to agree.
 */
#include <cstring>
#include <string>

#include "config/layout.h"
#include "config/model.h"
#include "config_fixture.h"

namespace {
class Layout : public ConfigDir {
   protected:
    // Empties the console before the read, so the returned text holds this read's messages only.
    // The result must be 1 even for texts with bad lines: those are reported or dropped, but do
    // not fail the layout.
    std::string ReadLayout(const std::string &text) {
        Write("layout/test.ini", text);
        Console();
        EXPECT_EQ(CONFIG_ReadLayout("layout/test.ini"), 1);
        return Console();
    }
    static const struct elem &Elem(int i) { return Model.pagecfg2.elem[i]; }
    // Elements fill the array from the front, so the first unused slot gives the count. The bound
    // comes first in the condition, to keep a full array from being read past its end.
    static int Count() {
        int n = 0;
        while (n < NUM_ELEMS && ELEM_USED(&Model.pagecfg2.elem[n])) n++;
        return n;
    }
};

TEST(LayoutPacking, FieldsShareTheFirstFourBytes) {
    struct elem e = {};
    ELEM_SET(&e, 479, 271, ELEM_TXPOWER);
    e.src = 0xAB;
    EXPECT_EQ(ELEM_X(&e), 479);
    EXPECT_EQ(ELEM_Y(&e), 271);
    EXPECT_EQ(ELEM_TYPE(&e), ELEM_TXPOWER);
    u32 word;
    memcpy(&word, &e, 4);
    // x takes bits 0 to 8, y bits 9 to 17, the type bits 18 to 23 and the source the top byte. 479
    // and 271 both fit into 9 bits, whose limit is 511. Reading the bytes as one word assumes
    // little-endian order.
    EXPECT_EQ(word, 479u | (271u << 9) | (8u << 18) | (0xABu << 24));
}

struct ElemCase {
    const char *line;
    int type, x = 0, y = 0, src = 0, e0 = 0, e1 = 0, e2 = 0;  // type -1: the line is ignored
};

TEST_F(Layout, ElementLines) {
    // A box or bar whose source is unknown is still placed, with source 0, while a wrong number of
    // fields drops the line. Bar sources count channels, virtual channels and PPM inputs in a row,
    // so PPM8 is 12 + 10 + 8 = 30. The icons of a toggle fill extra from index 0, the extra
    // numbers of a trim from index 1.
    const ElemCase cases[] = {
        {"Small-box=10,20,Timer2", ELEM_SMALLBOX, 10, 20, 4, 0, 0, 0},
        {"Big-box=10,20,Ch3", ELEM_BIGBOX, 10, 20, 67, 0, 0, 0},
        {"SMALL-BOX=1,2,clock", ELEM_SMALLBOX, 1, 2, 1, 0, 0, 0},
        {"Big-box=5,6,Date", ELEM_BIGBOX, 5, 6, 2, 0, 0, 0},
        {"Big-box=5,6,AIL", ELEM_BIGBOX, 5, 6, 0, 0, 0, 0},
        {"Small-box=10,20", -1},
        {"Small-box=10,20,30,Timer2", -1},
        {"Toggle=100,50,1,2,3,FMODE", ELEM_TOGGLE, 100, 50, 25, 1, 2, 3},
        {"Toggle=100,50,1,2,FMODE", -1},
        {"Bargraph=0,200,Ch1", ELEM_BAR, 0, 200, 1, 0, 0, 0},
        {"Bargraph=0,200,AIL", ELEM_BAR, 0, 200, 0, 0, 0, 0},
        {"Bargraph=3,200,PPM8", ELEM_BAR, 3, 200, 30, 0, 0, 0},
        {"V-trim=130,75,1", ELEM_VTRIM, 130, 75, 1, 0, 0, 0},
        {"H-trim=4,5,2,7,8", ELEM_HTRIM, 4, 5, 2, 0, 7, 8},
        {"H-trim=4,5", ELEM_HTRIM, 4, 5, 0, 0, 0, 0},
        {"Model=200,100", ELEM_MODELICO, 200, 100, 0, 0, 0, 0},
        {"battery=400,0", ELEM_BATTERY, 400, 0, 0, 0, 0, 0},
        {"TxPower=420,3", ELEM_TXPOWER, 420, 3, 0, 0, 0, 0},
        {"Sticker=1,2", -1},
    };
    for (const ElemCase &c : cases) {
        ReadLayout(std::string("[gui-480x272]\n") + c.line + "\n");
        SCOPED_TRACE(c.line);
        if (c.type < 0) {
            // The elements of the case before must be gone as well, so this also shows that a read
            // starts from an empty layout.
            EXPECT_EQ(Count(), 0);
            continue;
        }
        ASSERT_EQ(Count(), 1);
        const struct elem &e = Elem(0);
        EXPECT_EQ(ELEM_TYPE(&e), c.type);
        EXPECT_EQ(ELEM_X(&e), c.x);
        EXPECT_EQ(ELEM_Y(&e), c.y);
        EXPECT_EQ(e.src, c.src);
        EXPECT_EQ(e.extra[0], c.e0);
        EXPECT_EQ(e.extra[1], c.e1);
        EXPECT_EQ(e.extra[2], c.e2);
    }
}

TEST_F(Layout, MissingCoordinatesAreReported) {
    // One number is no position: this is reported, unlike the boxes with missing fields above,
    // which are dropped silently.
    EXPECT_EQ(ReadLayout("[gui-480x272]\nModel=12\n"), "Could not parse coordinates from Model=12\n");
    EXPECT_EQ(Count(), 0);
}

TEST_F(Layout, BiggerScreenSectionWins) {
    ReadLayout("[gui-320x240]\nModel=0,0\nBattery=1,1\n[gui-480x272]\nTxPower=30,40\n");
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(ELEM_TYPE(&Elem(0)), ELEM_TXPOWER);

    // The same with the sections swapped: a smaller section that comes later must not replace the
    // bigger one.
    ReadLayout("[gui-480x272]\nTxPower=30,40\n[gui-320x240]\nModel=5,5\n");
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(ELEM_TYPE(&Elem(0)), ELEM_TXPOWER);

    ReadLayout("[gui-320x240]\nModel=0,0\n");
    ASSERT_EQ(Count(), 1);
    // Half of the difference in size is added: (480 - 320) / 2 = 80 and (272 - 240) / 2 = 16.
    EXPECT_EQ(ELEM_X(&Elem(0)), 80);
    EXPECT_EQ(ELEM_Y(&Elem(0)), 16);
}

TEST_F(Layout, FiftyElementsAtMost) {
    std::string text = "[gui-480x272]\n";
    for (int i = 1; i <= 51; i++) text += "Battery=" + std::to_string(i) + ",1\n";
    EXPECT_EQ(ReadLayout(text), "No free element available (max = 50)\n");
    EXPECT_EQ(Count(), 50);
    // The element in the last slot is the 50th line, so the 51st was refused and did not overwrite
    // it.
    EXPECT_EQ(ELEM_X(&Elem(49)), 50);
}

// Only quickpage1 to quickpage4 exist. A number past them is reported as such, and an unknown page
// name is reported with the key it was meant for.
TEST_F(Layout, QuickPagesOutOfRangeAreReported) {
    std::string console = ReadLayout("[gui-480x272]\nquickpage5=Main page\nquickpage1=No such page\n");
    EXPECT_EQ(console,
              "gui-480x272: Only 4 quickpages are supported\n"
              "gui-480x272: Unknown page 'No such page' for quickpage1\n");
}

TEST_F(Layout, OtherSectionsAndMissingFiles) {
    // Keys before the first section and sections for other screens are passed over without a
    // message.
    EXPECT_EQ(ReadLayout("name=My layout\n[gui-128x64]\nModel=1,1\n[other]\nBattery=2,2\n"), "");
    EXPECT_EQ(Count(), 0);
    Console();
    EXPECT_EQ(CONFIG_ReadLayout("layout/none.ini"), 0);
    EXPECT_EQ(Console(), "Failed to parse Layout file: layout/none.ini\n");
    // An absolute path and a path with ".." are turned away by name, with a message of their own
    // instead of the parse failure.
    EXPECT_EQ(CONFIG_ReadLayout("/etc/passwd"), 0);
    EXPECT_EQ(Console(), "Refused file name: /etc/passwd\n");
    EXPECT_EQ(CONFIG_ReadLayout("layout/../../x.ini"), 0);
    EXPECT_EQ(Console(), "Refused file name: layout/../../x.ini\n");
}

TEST_F(Layout, WrittenLayoutReadsBack) {
    ReadLayout(
        "[gui-320x240]\nSmall-box=1,2,Timer4\nBig-box=3,4,Virt2\nToggle=5,6,7,8,9,GEAR\nToggle=5,9,1,2,3,"
        "MIX\n"
        "Bargraph=10,11,Ch12\nBargraph=10,14,AIL\nV-trim=12,13,4\nModel=20,21\n");
    // A copy, because the second read overwrites Model.
    struct PageCfg2 first = Model.pagecfg2;
    char buf[1024] = "";
    // The stream gets one byte less than the buffer, so the text always ends in a zero byte.
    FILE *fh = fmemopen(buf, sizeof(buf) - 1, "w");
    CONFIG_WriteLayout(fh);
    fclose(fh);
    // Positions come out already moved, 1,2 as 81,18, and under the big section, so reading them
    // again adds nothing. The bar with the unknown source AIL was stored as 0, which is written as
    // TRN1.
    EXPECT_STREQ(
        buf,
        "[gui-480x272]\nSmall-box=81,18,Timer4\nBig-box=83,20,Virt2\nToggle=85,22,7,8,0,GEAR\n"
        "Toggle=85,25,1,2,3,MIX\nBargraph=90,27,Ch12\nBargraph=90,30,TRN1\nV-trim=92,29,4\nModel=100,37\n");
    ReadLayout(buf);
    first.elem[2].extra[2] = 0;  // a two-position switch keeps no third icon
    EXPECT_EQ(memcmp(&first, &Model.pagecfg2, sizeof(first)), 0);
}

TEST_F(Layout, IconsAndModelTypes) {
    EXPECT_STREQ(CONFIG_GetIcon(MODELTYPE_PLANE), "modelico/plane.bmp");
    EXPECT_STREQ(CONFIG_GetIcon(MODELTYPE_MULTI), "modelico/multi.bmp");
    // With no icon of its own, the model gets the one of its type.
    memset(Model.icon, 0, sizeof(Model.icon));
    Model.type = MODELTYPE_HELI;
    EXPECT_STREQ(CONFIG_GetCurrentIcon(), "modelico/heli.bmp");
    CONFIG_ParseIconName(Model.icon, "mine.bmp");
    // The icon is set but its file does not exist yet, so the placeholder is given; once the file
    // is written the same call finds it.
    EXPECT_STREQ(CONFIG_GetCurrentIcon(), "media/noicon.bmp");
    Write("modelico/mine.bmp", "BM");
    EXPECT_STREQ(CONFIG_GetCurrentIcon(), "modelico/mine.bmp");
    EXPECT_EQ(CONFIG_ParseModelType("Multi"), MODELTYPE_MULTI);
    Console();
    // An unknown type is reported and becomes a helicopter.
    EXPECT_EQ(CONFIG_ParseModelType("boat"), MODELTYPE_HELI);
    EXPECT_EQ(Console(), "Unknown model type: boat\n");
}
}  // namespace
