/*
 * Checks the bitmap, image list and resource layers against pictures built in memory. MakeBmp
 * builds BMP file bytes from a size, a bit depth, a palette and one value per pixel, and At reads
 * back the colour of one pixel. Each test writes a picture, loads or draws it, and probes single
 * pixels. The tests cover 1, 4, 8 and 24-bit files, refusal of bad data, file and stored-data
 * round trips, resizing and copying, image-list cutting, masking and disabled drawing, and named
 * resources, including a check that each file of the resources folder is embedded.
 */
#include "platform/bitmap.h"
#include "platform/imagelist.h"
#include "platform/resources.h"
#include "tests/support/visual_support.h"
#include "tests/support/tempdir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using ravelda::test::At;
using ravelda::test::MakeBmp;

namespace {

// A 5 x 3 picture: a diagonal of the second colour on the first, the last pixel in the third.
std::vector<std::uint32_t> Pattern() {
    // Values are palette indices, with pixel (x, y) at index y * 5 + x. So (0,0) is 1, (1,0) is 0
    // and (4,2) is 2.
    return {1, 0, 0, 0, 0, //
            0, 1, 0, 0, 0, //
            0, 0, 1, 0, 2};
}

} // namespace

TEST(Bitmap, LoadsEveryClassicBitDepth) {
    const std::vector<TColor> palette = {clWhite, clNavy, clRed};
    struct Case {
        int bits;
        std::vector<TColor> palette;
    } cases[] = {
        {4, palette},
        {8, palette},
        {1, {clWhite, clNavy}},
    };
    for (const Case& c : cases) {
        auto pixels = Pattern();
        // A 1-bit file holds only two palette entries, so index 2 cannot be stored and the last
        // pixel becomes 1.
        if (c.bits == 1) pixels.back() = 1;
        TBitmap bmp;
        bmp.LoadFromData(MakeBmp(5, 3, c.bits, c.palette, pixels));
        ASSERT_EQ(bmp.Width(), 5) << c.bits;
        ASSERT_EQ(bmp.Height(), 3) << c.bits;
        // Row order: the file stores rows bottom-up, the picture's top row is first here.
        EXPECT_EQ(At(bmp, 0, 0), clNavy) << c.bits;
        EXPECT_EQ(At(bmp, 1, 0), clWhite) << c.bits;
        EXPECT_EQ(At(bmp, 2, 2), clNavy) << c.bits;
        // Index 1 is clNavy and 0 is clWhite, so (4,2) is red except in the 1-bit case, where it
        // was made 1.
        EXPECT_EQ(At(bmp, 4, 2), c.bits == 1 ? clNavy : clRed) << c.bits;
    }
    // For 24 bits the same picture is stored as colours: each index is looked up in the palette,
    // and no palette is written.
    std::vector<std::uint32_t> rgb;
    for (std::uint32_t p : Pattern())
        rgb.push_back(static_cast<std::uint32_t>(palette[p]));
    TBitmap bmp;
    bmp.LoadFromData(MakeBmp(5, 3, 24, {}, rgb));
    EXPECT_EQ(At(bmp, 0, 0), clNavy);
    EXPECT_EQ(At(bmp, 4, 2), clRed);
}

TEST(Bitmap, RefusesWhatIsNotABitmap) {
    TBitmap bmp;
    const QByteArray good = MakeBmp(2, 2, 24, {}, {0, 0, 0, 0});
    // Each input must raise EInvalidGraphic: empty data, a foreign header, a bare "BM", a valid
    // file cut short, and "BM" followed by bytes that do not make a valid header.
    for (const QByteArray& bad :
         {QByteArray(), QByteArray("GIF89a"), QByteArray("BM"), good.left(good.size() / 2 - 3),
          QByteArray("BM") + QByteArray(60, '\xFF')}) {
        EXPECT_THROW(bmp.LoadFromData(bad), EInvalidGraphic) << bad.size();
    }
    // A file that cannot be opened raises EInOutError, not EInvalidGraphic.
    EXPECT_THROW(bmp.LoadFromFile(QStringLiteral("/nonexistent/glyph.bmp")), EInOutError);
}

TEST(Bitmap, FilesAndStoredDataRoundTrip) {
    ravelda::test::TempDir dir;
    TBitmap bmp(3, 2);
    bmp.Canvas()->SetPixel(2, 1, clTeal);
    const QString path = QString::fromStdString((dir.path() / "x.bmp").string());
    bmp.SaveToFile(path);
    TBitmap back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.Width(), 3);
    EXPECT_EQ(At(back, 2, 1), clTeal);
    // Pixels never drawn on come back white, the colour a new bitmap starts with.
    EXPECT_EQ(At(back, 0, 0), clWhite);

    // The stored form is the file's length, then the file.
    const QByteArray data = bmp.Data();
    const QByteArray file = bmp.SaveToData();
    // The first four bytes, read little-endian, equal the size of the file that SaveToData writes.
    EXPECT_EQ(qFromLittleEndian<quint32>(data.constData()), static_cast<quint32>(file.size()));
    TBitmap stored;
    stored.SetData(data);
    EXPECT_EQ(At(stored, 2, 1), clTeal);
    // The length prefix here is far larger than the two bytes that follow it, so SetData refuses
    // the data.
    EXPECT_THROW(stored.SetData(QByteArray("\xFF\xFF\x00\x00BM", 6)), EInvalidGraphic);
    // Empty data empties the bitmap rather than raising.
    stored.SetData(QByteArray());
    EXPECT_TRUE(stored.Empty());
}

TEST(Bitmap, MemoryBitmapsKeepTheirPictureWhenResized) {
    TBitmap bmp(4, 4);
    bmp.Canvas()->Brush()->SetColor(clRed);
    bmp.Canvas()->FillRect(Rect(0, 0, 4, 4));
    // Growing to 6 x 5 keeps the red 4 x 4 area at the top left and fills the new columns and rows
    // with white.
    bmp.SetSize(6, 5);
    EXPECT_EQ(At(bmp, 3, 3), clRed);
    EXPECT_EQ(At(bmp, 5, 4), clWhite);
    // Drawing continues on the new picture.
    bmp.Canvas()->FillRect(Rect(5, 4, 6, 5));
    EXPECT_EQ(At(bmp, 5, 4), clRed);
    bmp.SetSize(0, 0);
    EXPECT_TRUE(bmp.Empty());
    // An empty bitmap has nothing to draw on.
    EXPECT_THROW(bmp.Canvas()->FillRect(Rect(0, 0, 1, 1)), EInvalidOperation);
}

TEST(Bitmap, AssignCopiesThePicture) {
    TBitmap a(2, 2);
    a.Canvas()->SetPixel(0, 0, clBlue);
    TBitmap b;
    // Assign takes its own copy, so the later change to a does not reach b.
    b.Assign(a);
    a.Canvas()->SetPixel(0, 0, clRed);
    EXPECT_EQ(At(b, 0, 0), clBlue);
    EXPECT_EQ(At(a, 0, 0), clRed);
}

// strip is cut into 4 x 4 images, target is the 8 x 8 green surface they are drawn on, and list
// starts empty with a 4 x 4 image size.
class ImageListTest : public ::testing::Test {
protected:
    // Three 4 x 4 images side by side on a fuchsia background: a black dot at (i, i).
    ImageListTest() : strip(12, 4), target(8, 8) {
        strip.Canvas()->Brush()->SetColor(clFuchsia);
        strip.Canvas()->FillRect(Rect(0, 0, 12, 4));
        for (int i = 0; i < 3; ++i)
            strip.Canvas()->SetPixel(i * 4 + i, i, clBlack);
        list.SetWidth(4);
        list.SetHeight(4);
        ClearTarget();
    }
    void ClearTarget() {
        target.Canvas()->Brush()->SetColor(clGreen);
        target.Canvas()->FillRect(Rect(0, 0, 8, 8));
    }
    TBitmap strip;
    TBitmap target;
    TImageList list;
};

TEST_F(ImageListTest, AddMaskedCutsTheStripAndKeysTheBottomLeftColour) {
    // AddMasked returns the index of the first image it added. clDefault takes the mask colour
    // from the bottom-left pixel of the strip, fuchsia here.
    EXPECT_EQ(list.AddMasked(strip, clDefault), 0);
    ASSERT_EQ(list.Count(), 3);
    // Image 1 drawn at (2,2) puts its dot at (1,1) onto (3,3). Its fuchsia pixels, such as those
    // landing on (2,2) and (5,5), are left out, so the green shows.
    list.Draw(*target.Canvas(), 2, 2, 1);
    EXPECT_EQ(At(target, 3, 3), clBlack);
    EXPECT_EQ(At(target, 2, 2), clGreen);
    EXPECT_EQ(At(target, 5, 5), clGreen);
    // With black as the mask the same strip adds three more images from index 3. Drawn, image 3
    // leaves out its black dot and shows its fuchsia.
    EXPECT_EQ(list.AddMasked(strip, clBlack), 3);
    EXPECT_EQ(list.Count(), 6);
    ClearTarget();
    list.Draw(*target.Canvas(), 0, 0, 3);
    EXPECT_EQ(At(target, 1, 1), clFuchsia);
    EXPECT_EQ(At(target, 0, 0), clGreen);
}

TEST_F(ImageListTest, DisabledImagesAreEmbossed) {
    list.AddMasked(strip);
    // The false argument draws image 2 disabled. Its dot at (2,2) becomes the button shadow
    // colour, with a highlight copy one pixel down and right at (3,3), while masked pixels stay
    // green.
    list.Draw(*target.Canvas(), 0, 0, 2, false);
    EXPECT_EQ(At(target, 2, 2), ColorToRGB(clBtnShadow));
    EXPECT_EQ(At(target, 3, 3), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(At(target, 1, 1), clGreen);
}

TEST_F(ImageListTest, IndexesOutOfRange) {
    list.AddMasked(strip);
    // Indexes -1 and 3 lie outside the three images, so Draw draws nothing rather than raising, as
    // the all-green check shows.
    list.Draw(*target.Canvas(), 0, 0, -1);
    list.Draw(*target.Canvas(), 0, 0, 3);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(At(target, x, y), clGreen);
    EXPECT_THROW(list.Delete(3), EInvalidOperation);
    TBitmap out;
    EXPECT_THROW(list.GetBitmap(-1, out), EInvalidOperation);
    // After Delete(0) the old image 1 moves to index 0, so the copied bitmap has its dot at (1,1),
    // and its masked pixels come out white.
    list.Delete(0);
    EXPECT_EQ(list.Count(), 2);
    list.GetBitmap(0, out);
    EXPECT_EQ(out.Width(), 4);
    EXPECT_EQ(At(out, 1, 1), clBlack);
    EXPECT_EQ(At(out, 0, 0), clWhite);
    // A new size empties the list.
    list.SetWidth(6);
    EXPECT_EQ(list.Count(), 0);
}

TEST(Resources, BitmapsByNameAndClearErrors) {
    // The resource is registered in upper case and loaded in lower case, so lookups ignore case.
    RegisterResource(QStringLiteral("TEST_GLYPH"), MakeBmp(2, 1, 24, {}, {clRed, clBlue}));
    auto bmp = LoadBitmapResource(QStringLiteral("test_glyph"));
    ASSERT_EQ(bmp->Width(), 2);
    EXPECT_EQ(At(*bmp, 1, 0), clBlue);
    EXPECT_TRUE(ResourceNames().contains(QStringLiteral("TEST_GLYPH")));
    try {
        LoadBitmapResource(QStringLiteral("WW_NO_SUCH_GLYPH"));
        FAIL() << "no error";
    } catch (const EResNotFound& e) {
        // The message names the resource as it was asked for.
        EXPECT_EQ(e.Message(), QStringLiteral("Resource WW_NO_SUCH_GLYPH not found"));
    }
    // Data is checked only when loaded, so bytes that are not a bitmap raise EInvalidGraphic at
    // LoadBitmapResource.
    RegisterResource(QStringLiteral("NOT_A_BITMAP"), QByteArray("hello"));
    EXPECT_THROW(LoadBitmapResource(QStringLiteral("NOT_A_BITMAP")), EInvalidGraphic);
}

TEST(Resources, EveryFileOfTheResourcesFolderIsEmbedded) {
    const QDir dir(QStringLiteral(RAVELDA_SOURCE_DIR "/resources"));
    QStringList files;
    // Text and source files are left out; every other file must be embedded.
    for (const QString& file : dir.entryList(QDir::Files))
        if (!file.endsWith(QLatin1String(".txt")) && !file.endsWith(QLatin1String(".md")) &&
            !file.endsWith(QLatin1String(".cpp")) && !file.endsWith(QLatin1String(".h")))
            files << file;
    if (files.isEmpty()) GTEST_SKIP() << "the resources folder is empty";
    for (const QString& file : files) {
        // A resource is named after the file's name without its extensions, in upper case, so a
        // file "glyph.bmp" would be GLYPH.
        const QString name = QFileInfo(file).completeBaseName().toUpper();
        QFile f(dir.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(FindResourceData(name), f.readAll()) << name.toStdString();
        // BMP files must also load as a non-empty bitmap.
        if (file.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive)) {
            EXPECT_FALSE(LoadBitmapResource(name)->Empty()) << name.toStdString();
        }
    }
}
