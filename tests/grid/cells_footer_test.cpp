// Control cells (check boxes, image indexes, pictures from blobs) and the footer band, pixel by
// pixel, over a table of their own.
#include "data/datasource.h"
#include "data/fields.h"
#include "data/wwtable.h"
#include "engine/table.h"
#include "grid/wwcolumn.h"
#include "grid/wwdbgrid.h"
#include "grid/wwgriddatalink.h"
#include "platform/bitmap.h"
#include "platform/drawing.h"
#include "platform/font.h"
#include "platform/form.h"
#include "platform/imagelist.h"
#include "platform/strings.h"
#include "tests/support/dataset_helpers.h"
#include "tests/support/testseams.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

using namespace ravelda::test;
namespace engine = ravelda::engine;

namespace {

// A BMP file of a w x h picture in one colour.
QByteArray SolidBmp(int w, int h, Qt::GlobalColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Prepends an 8-byte header to a BMP: bytes 0 and 3 are set to 1, and bytes 4 to 7 hold the
// length, least significant byte first. The picture-blob tests pass either the BMP's true size or
// a wrong size here, so they can check when the header is stripped.
QByteArray WithHeader(const QByteArray& bmp, int length) {
    QByteArray header(8, '\0');
    header[0] = 1;
    header[3] = 1;
    // Byte i takes bits 8i to 8i+7 of length. For example, 310 (0x136) gives 0x36, 0x01, 0x00,
    // 0x00.
    for (int i = 0; i < 4; ++i)
        header[4 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return header + bmp;
}

// Cells.DB: Id (key), Flag A1, Num N, Pic G; a TwwTable on it and a TwwDBGrid showing it.
class CellsGrid : public ::testing::Test {
protected:
    // One row of Cells.DB. A num with no value and an empty pic are both stored as null, not as
    // zero or as an empty blob.
    struct Row {
        int id;
        const char* flag;
        std::optional<double> num;
        QByteArray pic;
    };
    // Writes the table through the engine and creates the grid, but leaves it unbound. Tests can
    // therefore set ControlType, images or options between Build and Open.
    void Build(const std::vector<Row>& rows) {
        const auto path = alias.folder() / "Cells.DB";
        engine::Table::create(path,
                              {{"Id", engine::FieldType::Long, 0},
                               {"Flag", engine::FieldType::Alpha, 1},
                               {"Num", engine::FieldType::Number, 0},
                               {"Pic", engine::FieldType::Graphic, 10}},
                              1);
        auto t = engine::Table::open(path);
        std::vector<std::vector<engine::Value>> values;
        for (const Row& r : rows)
            values.push_back({engine::Value::integer(r.id), engine::Value::text(r.flag),
                              r.num ? engine::Value::number(*r.num) : engine::Value::null(),
                              r.pic.isEmpty() ? engine::Value::null()
                                              : engine::Value::binary(r.pic.toStdString())});
        t->insertRows(values);
        // A fixed title font keeps character widths predictable. The picture test relies on
        // 6-pixel characters to get its 40-pixel cell.
        form.Font()->SetName(QStringLiteral("MS Sans Serif"));
        form.Font()->SetHeight(-11);
        table.SetDatabaseName(alias.aliasName());
        table.SetTableName(QStringLiteral("Cells.DB"));
        grid = new TwwDBGrid(&form);
        grid->SetParent(&form);
        grid->SetBounds(0, 0, 500, 300);
    }
    // Opens the table, then binds the source, then binds the grid. The grid therefore lays out its
    // columns over an open dataset, using any ControlType strings set before this call.
    void Open() {
        table.Open();
        source.SetDataSet(&table);
        grid->SetDataSource(&source);
    }
    // Detaches the grid before the members go. They are destroyed in reverse order, so source and
    // table would otherwise be destroyed while the grid still points at them.
    ~CellsGrid() override {
        if (grid) grid->SetDataSource(nullptr);
    }
    // Grabs the whole widget, frame included, and converts it to RGB32 so pixels compare as plain
    // colours.
    QImage Shot() const {
        return grid->Handle()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Takes client coordinates and adds the frame's left and top insets to find the matching pixel
    // in a Shot.
    TColor At(const QImage& image, int x, int y) const {
        const TRect in = grid->NonClientInsets();
        return ImagePixel(image, in.Left + x, in.Top + y);
    }

    // Holds the folder where Build writes Cells.DB. It is declared first, so it is destroyed last.
    TempAlias alias;
    TForm form{nullptr};
    TwwTable table{nullptr};
    TDataSource source{nullptr};
    TwwDBGrid* grid = nullptr;
};

// The header is dropped only when its length equals what follows it. A length off by one, a bare
// BMP, or 3 bytes too short to hold a header are all returned unchanged.
TEST(GridPictureBlob, TheHeaderIsSkippedOnlyWhenItsLengthFits) {
    const QByteArray bmp = SolidBmp(4, 4, Qt::red);
    EXPECT_EQ(wwPictureBlobBitmap(WithHeader(bmp, static_cast<int>(bmp.size()))), bmp);
    const QByteArray wrong = WithHeader(bmp, static_cast<int>(bmp.size()) + 1);
    EXPECT_EQ(wwPictureBlobBitmap(wrong), wrong);
    EXPECT_EQ(wwPictureBlobBitmap(bmp), bmp);
    EXPECT_EQ(wwPictureBlobBitmap(QByteArray("\x01\x00\x00", 3)), QByteArray("\x01\x00\x00", 3));
}

// With "Y;N", both "y" and "Y" check the box, while "N", "x" and an empty flag all draw an
// unchecked box.
TEST_F(CellsGrid, CheckBoxesByTheirValuesInAnyCaseAndGreyWhenReadOnly) {
    Build({{1, "y", {}, {}}, {2, "N", {}, {}}, {3, "x", {}, {}}, {4, "", {}, {}}});
    table.ControlType()->SetStrings({QStringLiteral("Flag;CheckBox;Y;N")});
    Open();
    // What the platform draws for a box in each state, as the expected picture.
    auto expected = [](unsigned state) {
        TBitmap b(13, 13);
        TRect r(0, 0, 13, 13);
        DrawFrameControl(*b.Canvas(), r, DFC_BUTTON, DFCS_BUTTONCHECK | state);
        return b.Image();
    };
    // Copies 13 x 13 pixels starting one pixel above and left of the cell's centred 10 x 10
    // square. For a cell spanning 60 to 100, l = (160 - 10) / 2 = 75, so columns 74 to 86 are
    // sampled.
    auto box = [&](const QImage& shot, int row) {
        const TRect cell = grid->GridCellRect(2, row);
        const int l = (cell.Left + cell.Right - 10) / 2, t = (cell.Top + cell.Bottom - 10) / 2;
        QImage out(13, 13, QImage::Format_RGB32);
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 13; ++x)
                out.setPixel(x, y, ToQColor(At(shot, l - 1 + x, t - 1 + y)).rgb());
        return out;
    };
    grid->SetCol(1); // the box column is not the current cell
    QImage shot = Shot();
    EXPECT_EQ(box(shot, 1), expected(DFCS_CHECKED).convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(box(shot, 2), expected(0).convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(box(shot, 3), expected(0).convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(box(shot, 4), expected(0).convertToFormat(QImage::Format_RGB32));
    // A column marked read-only: inactive boxes.
    grid->Selected()->SetStrings({QStringLiteral("Id\t5\tId"), QStringLiteral("Flag\t5\tFlag\tT"),
                                  QStringLiteral("Num\t5\tNum"), QStringLiteral("Pic\t5\tPic")});
    // With UseTFields off, Selected becomes the column list, so the "T" on the Flag line makes
    // that column read-only.
    grid->SetUseTFields(false);
    shot = Shot();
    EXPECT_EQ(box(shot, 1),
              expected(DFCS_CHECKED | DFCS_INACTIVE).convertToFormat(QImage::Format_RGB32));
    // A type written in another case is no check box: the cell shows its text.
    table.ControlType()->SetStrings({QStringLiteral("Flag;checkbox;Y;N")});
    // Makes the grid read the control type again, since the new string has a different case.
    grid->LayoutChanged();
    shot = Shot();
    EXPECT_NE(box(shot, 1), expected(DFCS_CHECKED).convertToFormat(QImage::Format_RGB32));
}

// Image 0 is green, 1 is blue and 2 is magenta. 2.7 is truncated to image 2, while null and -1
// draw nothing over the window colour.
TEST_F(CellsGrid, ImageIndexesOfNumbers) {
    Build({{1, "a", 2.7, {}}, {2, "b", {}, {}}, {3, "c", -1.0, {}}, {4, "d", 0.0, {}}});
    table.ControlType()->SetStrings({QStringLiteral("Num;ImageIndex")});
    TImageList images(8, 8, &form);
    const Qt::GlobalColor colours[] = {Qt::green, Qt::blue, Qt::magenta};
    for (Qt::GlobalColor colour : colours) {
        TBitmap b(8, 8);
        b.Canvas()->Brush()->SetColor(FromQRgb(QColor(colour).rgb()));
        b.Canvas()->FillRect(TRect(0, 0, 8, 8));
        // None of the colours is white, so the mask leaves each image fully opaque and the centre
        // pixel shows the plain colour.
        images.AddMasked(b, clWhite);
    }
    grid->SetImageList(&images);
    Open();
    grid->SetCol(1);
    const QImage shot = Shot();
    // Samples the middle of column 3, which holds Num, in the given row.
    auto centre = [&](int row) {
        const TRect cell = grid->GridCellRect(3, row);
        return At(shot, (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
    };
    EXPECT_EQ(centre(1), FromQRgb(QColor(Qt::magenta).rgb())); // 2.7 draws image 2
    EXPECT_EQ(centre(2), ColorToRGB(clWindow));                // null: none
    EXPECT_EQ(centre(3), ColorToRGB(clWindow));                // negative: none
    EXPECT_EQ(centre(4), FromQRgb(QColor(Qt::green).rgb()));
}

// With Fit Width, the 100 x 50 picture is scaled to the 40-pixel cell width, so its height becomes
// 50 x 40 / 100 = 20.
TEST_F(CellsGrid, APictureFitToTheCellsWidth) {
    const QByteArray bmp = SolidBmp(100, 50, Qt::red);
    Build({{1, "a", {}, WithHeader(bmp, static_cast<int>(bmp.size()))}});
    table.ControlType()->SetStrings({QStringLiteral("Pic;Bitmap;Fit Width;Source Copy")});
    Open();
    // A 40 x 30 cell: 6 characters of 6 pixels and 4, rows of 16 x 188 / 100 = 30.
    grid->Selected()->SetStrings({QStringLiteral("Id\t5\tId"), QStringLiteral("Pic\t6\tP")});
    grid->SetUseTFields(false);
    // 16 x 188 / 100 = 30.08, which gives the 30-pixel row checked below.
    grid->SetRowHeightPercent(188);
    grid->SetCol(1);
    const TRect cell = grid->GridCellRect(2, 1);
    // These sizes are asserted, not just expected, because every pixel position below assumes
    // them.
    ASSERT_EQ(cell.Width(), 40);
    ASSERT_EQ(cell.Height(), 30);
    const QImage shot = Shot();
    const TColor red = FromQRgb(QColor(Qt::red).rgb());
    // Scaled to 40 x 20 and copied into (L + 1, T) .. (L + 40, T + 19).
    EXPECT_EQ(At(shot, cell.Left + 1, cell.Top), red);
    EXPECT_EQ(At(shot, cell.Left + 39, cell.Top + 18), red);
    EXPECT_NE(At(shot, cell.Left, cell.Top + 5), red);
    EXPECT_NE(At(shot, cell.Left + 20, cell.Top + 19), red);
}

// Footer band: 19 pixels high, or 21 with 3D cells. A negative footer height is read back as 0,
// and a footer value invalidates only the band, and only when the value changes.
TEST_F(CellsGrid, TheFooterBandItsCellsAndItsRepaints) {
    Build({{1, "a", 1.0, {}}, {2, "b", 2.0, {}}});
    Open();
    // Recorded before the footer is shown, so the check can see that the band takes room from the
    // data rows.
    const int rowsBefore = grid->VisibleDataRows();
    grid->SetOptions(grid->Options() + TwwDBGridOptions{dgShowFooter});
    EXPECT_EQ(grid->FooterBandHeight(), 19);
    EXPECT_LE(grid->VisibleDataRows(), rowsBefore);
    grid->SetOptions(grid->Options() + TwwDBGridOptions{dgFooter3DCells});
    EXPECT_EQ(grid->FooterBandHeight(), 21);
    grid->SetOptions(grid->Options() - TwwDBGridOptions{dgFooter3DCells});
    grid->SetFooterHeight(-5);
    EXPECT_EQ(grid->FooterHeight(), 0);
    grid->SetFooterColor(clAqua);
    grid->SetFooterCellColor(clYellow);
    // A value repaints the band once; the same value again repaints nothing.
    TTestWindowCalls calls(grid);
    grid->Columns(2)->SetFooterValue(QStringLiteral("3.00"));
    const TRect band = grid->FooterRect();
    // Take empties the log. The Log check after the repeated value therefore sees only calls made
    // by that second set.
    EXPECT_EQ(calls.Take(), QStringList{QStringLiteral("invalidate %1,%2,%3,%4")
                                            .arg(band.Left)
                                            .arg(band.Top)
                                            .arg(band.Right)
                                            .arg(band.Bottom)});
    grid->Columns(2)->SetFooterValue(QStringLiteral("3.00"));
    EXPECT_TRUE(calls.Log().isEmpty());
    // The value's cell is filled; the column without a value shows the band only.
    grid->SetCol(1);
    const QImage shot = Shot();
    // Only the horizontal bounds of these header cells are used; the vertical position comes from
    // the band.
    const TRect num = grid->GridCellRect(3, 0);
    const TRect flag = grid->GridCellRect(2, 0);
    const int y = band.Top + band.Height() / 2;
    EXPECT_EQ(At(shot, num.Left + 2, y), ColorToRGB(clYellow));
    EXPECT_EQ(At(shot, (flag.Left + flag.Right) / 2, y), ColorToRGB(clAqua));
    // Padded styles run the band to the client's edge; pcsPlain stops at the last column.
    const int beyond = grid->GridCellRect(grid->ColCount() - 1, 0).Right + 20;
    EXPECT_EQ(At(shot, beyond, y), ColorToRGB(clAqua));
    grid->SetPadColumnStyle(pcsPlain);
    // A new Shot is taken because the one above shows the earlier padded style.
    EXPECT_NE(At(Shot(), beyond, y), ColorToRGB(clAqua));
}

} // namespace
