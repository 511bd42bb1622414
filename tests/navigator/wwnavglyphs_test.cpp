/*
 * Tests the navigator glyph module. Each style number maps to a stem and to enabled and disabled
 * resource names. Every resource is a 16-colour 18 x 18 BMP. A shared default image list holds 36
 * images, with the enabled glyph at 2 × style and the disabled one at 2 × style + 1, and the
 * bottom-left pixel's colour is made transparent. The disabled glyphs are grey with a white copy
 * one pixel right and down. A flat speed button shows the pair, and the unit's initialise and
 * finalise calls create and free the shared list. The list is global state that later tests expect
 * to exist, so the finalisation test rebuilds it before it ends.
 */
#include "navigator/wwnavglyphs.h"

#include "navigator/wwspeedbutton.h"
#include "platform/bitmap.h"
#include "platform/form.h"
#include "platform/imagelist.h"
#include "platform/panel.h"
#include "platform/resources.h"
#include "tests/support/visual_support.h"

#include <gtest/gtest.h>

#include <QtEndian>

using namespace ravelda::test;

namespace {

// Reads a little-endian field at byte offset at. Nothing here checks bounds, so the caller asserts
// the file's size before reading any offset.
std::uint32_t U32(const QByteArray& b, int at) {
    return qFromLittleEndian<std::uint32_t>(b.constData() + at);
}
std::uint16_t U16(const QByteArray& b, int at) {
    return qFromLittleEndian<std::uint16_t>(b.constData() + at);
}

// Style 18 and -1 are outside the glyph styles and must give empty strings for the stem and both
// names. In range, the names are WW_DBN_, the upper-cased stem, then _ENABLED or _DISABLED.
TEST(NavGlyphs, StemsAndResourceNames) {
    const struct {
        int style;
        const char* stem;
        const char* enabled;
        const char* disabled;
    } cases[] = {
        {0, "First", "WW_DBN_FIRST_ENABLED", "WW_DBN_FIRST_DISABLED"},
        {10, "PriorPage", "WW_DBN_PRIORPAGE_ENABLED", "WW_DBN_PRIORPAGE_DISABLED"},
        {13, "RestoreBookmark", "WW_DBN_RESTOREBOOKMARK_ENABLED",
         "WW_DBN_RESTOREBOOKMARK_DISABLED"},
        {17, "SearchDialog", "WW_DBN_SEARCHDIALOG_ENABLED", "WW_DBN_SEARCHDIALOG_DISABLED"},
        {18, "", "", ""}, // the custom style has no glyph
        {-1, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(wwNavGlyphStem(c.style), QLatin1String(c.stem));
        EXPECT_EQ(wwNavGlyphResourceName(c.style, true), QLatin1String(c.enabled));
        EXPECT_EQ(wwNavGlyphResourceName(c.style, false), QLatin1String(c.disabled));
    }
}

// Each glyph is a plain 16-colour BMP: 18 x 18, 4 bits per pixel, a 320-byte DIB.
TEST(NavGlyphs, ResourcesAreSixteenColourBitmaps) {
    // wwNavGlyphStyleCount is 18 here, since the list test later expects 36 = 2 × 18 images.
    for (int style = 0; style < wwNavGlyphStyleCount; ++style) {
        for (const bool enabled : {true, false}) {
            const QString name = wwNavGlyphResourceName(style, enabled);
            SCOPED_TRACE(name.toStdString());
            const QByteArray file = FindBitmapResource(name);
            // The DIB's 320 bytes are a 40-byte info header, a 64-byte palette (16 entries of 4
            // bytes) and 216 pixel bytes. Each row of 18 pixels at 4 bits is 9 bytes, padded to
            // 12, and 12 × 18 = 216.
            ASSERT_EQ(file.size(), 14 + 320);
            EXPECT_EQ(file.left(2), "BM");
            // Offset 2 holds the whole file size, 14 + 320 = 334. Offset 10 holds where the pixels
            // start, after both headers and the palette: 14 + 40 + 64 = 118.
            EXPECT_EQ(U32(file, 2), 334u);
            EXPECT_EQ(U32(file, 10), 14u + 40u + 64u);
            EXPECT_EQ(U32(file, 14), 40u);
            // Width and height are both 18, there is one plane, and there are 4 bits per pixel.
            EXPECT_EQ(U32(file, 18), 18u);
            EXPECT_EQ(U32(file, 22), 18u);
            EXPECT_EQ(U16(file, 26), 1u);
            EXPECT_EQ(U16(file, 28), 4u);
            EXPECT_EQ(U32(file, 30), 0u); // uncompressed
            // Besides the raw bytes, the resource must also load as an 18 x 18 bitmap.
            const std::unique_ptr<TBitmap> bmp = LoadBitmapResource(name);
            EXPECT_EQ(bmp->Width(), 18);
            EXPECT_EQ(bmp->Height(), 18);
        }
    }
}

TEST(NavGlyphs, DefaultListHoldsEnabledThenDisabledPerStyle) {
    TImageList* list = wwNavDefaultGlyphs();
    ASSERT_NE(list, nullptr);
    // Two calls must return the same pointer, not a new list each time.
    EXPECT_EQ(list, wwNavDefaultGlyphs()) << "one shared list";
    EXPECT_EQ(list->Width(), 18);
    EXPECT_EQ(list->Height(), 18);
    ASSERT_EQ(list->Count(), 36);
    for (int style = 0; style < wwNavGlyphStyleCount; ++style) {
        for (const bool enabled : {true, false}) {
            // For example, style 11 (NextPage) sits at index 22 enabled and 23 disabled.
            const int index = 2 * style + (enabled ? 0 : 1);
            SCOPED_TRACE(index);
            const std::unique_ptr<TBitmap> bmp =
                LoadBitmapResource(wwNavGlyphResourceName(style, enabled));
            const QImage& image = list->GetImage(index);
            // The bottom-left pixel (0, 17) gives the glyph's transparent key. Pixels of that
            // colour must come out with alpha 0 in the list, and every other pixel must be opaque
            // and keep its colour.
            const TColor key = At(*bmp, 0, 17);
            int transparent = 0;
            for (int y = 0; y < 18; ++y) {
                for (int x = 0; x < 18; ++x) {
                    const TColor colour = At(*bmp, x, y);
                    const QRgb got = image.pixel(x, y);
                    if (colour == key) {
                        EXPECT_EQ(qAlpha(got), 0) << x << "," << y;
                        ++transparent;
                    } else {
                        // ASSERT ends the whole test at the first pixel that is not fully opaque,
                        // rather than reporting each following pixel.
                        ASSERT_EQ(qAlpha(got), 255) << x << "," << y;
                        EXPECT_EQ(At(image, x, y), colour) << x << "," << y;
                    }
                }
            }
            // A glyph must have some transparent pixels and not be transparent in all 324.
            EXPECT_GT(transparent, 0);
            EXPECT_LT(transparent, 18 * 18) << "a glyph draws something";
        }
    }
}

TEST(NavGlyphs, DisabledGlyphsAreGreyEmbossedAndDifferFromEnabled) {
    TImageList* list = wwNavDefaultGlyphs();
    ASSERT_NE(list, nullptr);
    // The key is read once from style 0's enabled glyph, so every other glyph is checked against
    // that one colour.
    const TColor key = At(*LoadBitmapResource(wwNavGlyphResourceName(0, true)), 0, 17);
    for (int style = 0; style < wwNavGlyphStyleCount; ++style) {
        SCOPED_TRACE(wwNavGlyphStem(style).toStdString());
        const std::unique_ptr<TBitmap> on = LoadBitmapResource(wwNavGlyphResourceName(style, true));
        const std::unique_ptr<TBitmap> off =
            LoadBitmapResource(wwNavGlyphResourceName(style, false));
        EXPECT_EQ(At(*on, 0, 17), key) << "one transparent colour for every glyph";
        EXPECT_EQ(At(*off, 0, 17), key);
        // Comparing the QImages by value shows that the disabled image is not a copy of the
        // enabled one.
        EXPECT_NE(list->GetImage(2 * style), list->GetImage(2 * style + 1));
        // Grey on a white copy one pixel right and down: nothing else, and every grey pixel's
        // lower-right neighbour is grey or white.
        int grey = 0, white = 0;
        for (int y = 0; y < 18; ++y) {
            for (int x = 0; x < 18; ++x) {
                const TColor c = At(*off, x, y);
                if (c == key) continue;
                // The only colours other than the key are clGray and clWhite; anything else stops
                // the test.
                ASSERT_TRUE(c == clGray || c == clWhite) << x << "," << y;
                if (c == clWhite) {
                    ++white;
                    continue;
                }
                ++grey;
                // The last row and column have no lower-right neighbour inside the 18 x 18 glyph,
                // so they skip this check.
                if (x < 17 && y < 17) {
                    const TColor below = At(*off, x + 1, y + 1);
                    EXPECT_TRUE(below == clGray || below == clWhite) << x << "," << y;
                }
            }
        }
        EXPECT_GT(grey, 0);
        EXPECT_GT(white, 0);
    }
}

// A flat 25 x 25 button on the default list, as the main window's navigator shows it: the style's
// glyph at (4, 4) over the parent's face, its disabled glyph one index on.
TEST(NavGlyphs, FlatButtonShowsTheGlyphPairOverTheFace) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 100, 60);
    // The panel has no bevel and no caption, so the only thing it draws under the button is its
    // face colour.
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(0, 0, 100, 60);
    panel->SetBevelOuter(bvNone);
    panel->SetCaption(QString());
    auto* button = new TwwSpeedButton(&form);
    button->SetParent(panel);
    // The button sits at x 25 with size 25 x 25, which is the rectangle that the grab later
    // copies.
    button->SetBounds(25, 0, 25, 25);
    button->SetFlat(true);
    button->SetImageList(wwNavDefaultGlyphs());
    // With two glyphs, the enabled state draws ImageIndex (22 here) and the disabled state draws
    // the next index (23).
    button->SetNumGlyphs(2);
    const int style = 11; // NextPage
    button->SetImageIndex(2 * style);
    form.Show();
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        button->SetEnabled(enabled);
        const std::unique_ptr<TBitmap> glyph =
            LoadBitmapResource(wwNavGlyphResourceName(style, enabled));
        const TColor key = At(*glyph, 0, 17);
        const QImage img = Grab(panel->Handle()).copy(25, 0, 25, 25);
        for (int y = 0; y < 18; ++y) {
            for (int x = 0; x < 18; ++x) {
                // Where the glyph has its key colour, the parent's clBtnFace must show through.
                const TColor want =
                    At(*glyph, x, y) == key ? ColorToRGB(clBtnFace) : At(*glyph, x, y);
                ASSERT_EQ(At(img, 4 + x, 4 + y), want) << x << "," << y;
            }
        }
        EXPECT_EQ(At(img, 0, 0), ColorToRGB(clBtnFace)) << "no frame while the pointer is away";
    }
}

TEST(NavGlyphs, FinalisationFreesTheListAndButtonsForgetIt) {
    // Calling the initialisation twice must keep the first list rather than build a second one.
    InitWwDBNavigatorUnit();
    TImageList* list = wwNavDefaultGlyphs();
    ASSERT_NE(list, nullptr);
    InitWwDBNavigatorUnit(); // a second initialisation keeps the list
    EXPECT_EQ(wwNavDefaultGlyphs(), list);
    TwwSpeedButton button(nullptr);
    button.SetImageList(list);
    // Finalisation frees the list, and the button that used it is told about this, so its
    // ImageList becomes nullptr.
    FinalizeWwDBNavigatorUnit();
    EXPECT_EQ(wwNavDefaultGlyphs(), nullptr) << "not rebuilt after finalisation";
    EXPECT_EQ(button.ImageList(), nullptr);
    {
        // TUnitScope initialises the unit for this block. After the block the list is gone again,
        // as the check below shows.
        TUnitScope unit{&WwDBNavigatorUnit()};
        ASSERT_NE(wwNavDefaultGlyphs(), nullptr);
        EXPECT_EQ(wwNavDefaultGlyphs()->Count(), 36);
    }
    EXPECT_EQ(wwNavDefaultGlyphs(), nullptr);
    InitWwDBNavigatorUnit(); // leave it built for the other tests
}

} // namespace
