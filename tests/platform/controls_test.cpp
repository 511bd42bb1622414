/*
 * Tests the control layer from the outside. They check font, colour and hint inheritance down the
 * parent chain, property access by name and the class registry, and how mouse input reaches
 * windowless controls. They also cover panel painting, align and anchor layout, parenting rules,
 * and the BitBtn's mouse, keyboard and painting behaviour. Each fixture builds a form that owns
 * every control it creates, so deleting the form at teardown frees them all. TProbe counts what
 * reaches a graphic control and records mouse coordinates, so tests can check which coordinate
 * space those coordinates use. Visual tests grab a window's image and sample single pixels.
 */
#include "platform/bitbtn.h"
#include "platform/drawing.h"
#include "platform/form.h"
#include "platform/graphiccontrol.h"
#include "platform/panel.h"
#include "platform/properties.h"
#include "tests/support/control_support.h"
#include "tests/support/visual_support.h"

#include <gtest/gtest.h>

using namespace ravelda::test;

namespace {

// A windowless control that paints itself in one colour and records what reaches it.
class TProbe : public TGraphicControl {
public:
    // SetBounds takes left, top, width and height, so the probe covers columns and rows 10 to 29
    // of its parent's client area; the mouse and paint tests rely on that square.
    explicit TProbe(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(10, 10, 20, 20); }
    // Colour that Paint fills the whole client area with.
    TColor fill = clRed;
    int enters = 0;
    int leaves = 0;
    int clicks = 0;
    // Client coordinates of each MouseDown and MouseMove, in arrival order; tests read the last
    // entry to see how the parent's point was translated.
    std::vector<std::pair<int, int>> downs;
    std::vector<std::pair<int, int>> moves;

protected:
    // The control has no window of its own, so this fill lands on the parent's surface inside the
    // probe's bounds.
    void Paint() override {
        Canvas()->Brush()->SetColor(fill);
        Canvas()->FillRect(ClientRect());
    }
    void CMMouseEnter() override { ++enters; }
    void CMMouseLeave() override { ++leaves; }
    // The base call must stay: the tests count OnClick separately and expect it to fire as well.
    void Click() override {
        ++clicks;
        TGraphicControl::Click();
    }
    // Records first, then lets the base class carry on with its default handling.
    void MouseDown(TMouseButton b, TShiftState s, int X, int Y) override {
        downs.emplace_back(X, Y);
        TGraphicControl::MouseDown(b, s, X, Y);
    }
    void MouseMove(TShiftState s, int X, int Y) override {
        moves.emplace_back(X, Y);
        TGraphicControl::MouseMove(s, X, Y);
    }
};

// Gives every test a 300 x 200 form holding a 100 x 60 panel at (5, 5); the pixel tests index from
// 0 to 99 and from 0 to 59 on that size.
class ControlsTest : public ::testing::Test {
protected:
    ControlsTest() {
        form = new TForm(nullptr);
        form->SetBounds(0, 0, 300, 200);
        panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetBounds(5, 5, 100, 60);
        // An empty caption keeps text out of the panel, so pixel samples see only bevels and face
        // colour.
        panel->SetCaption(QString());
    }
    // Frees the panel and every control the tests create with the form as owner.
    ~ControlsTest() override { delete form; }
    TForm* form;
    TPanel* panel;
};

} // namespace

TEST_F(ControlsTest, ChildrenUseTheParentFontUntilTheySetTheirOwn) {
    auto* child = new TPanel(form);
    child->SetParent(panel);
    auto* own = new TBitBtn(form);
    own->SetParent(panel);
    // Changing the form's font reaches the panel and, through it, the grandchildren that still
    // have ParentFont set.
    form->Font()->SetName(QStringLiteral("Tahoma"));
    form->Font()->SetHeight(-13);
    EXPECT_EQ(panel->Font()->Name(), QStringLiteral("Tahoma"));
    EXPECT_EQ(child->Font()->Height(), -13);
    EXPECT_TRUE(child->ParentFont());
    // Setting a font property makes the font the control's own.
    own->Font()->SetStyle({fsBold});
    EXPECT_FALSE(own->ParentFont());
    // Only the child still follows the parent; own keeps the height it had when its font became
    // its own.
    form->Font()->SetHeight(-16);
    EXPECT_EQ(child->Font()->Height(), -16);
    EXPECT_EQ(own->Font()->Height(), -13);
    EXPECT_TRUE(own->Font()->Style().Contains(fsBold));
    // Turning ParentFont back on discards the control's own font entirely, including the bold
    // style.
    own->SetParentFont(true);
    EXPECT_EQ(own->Font()->Height(), -16);
    EXPECT_FALSE(own->Font()->Style().Contains(fsBold));
    // A control that joins a parent takes its font.
    auto* late = new TPanel(form);
    // Before it has a parent, a new control has the default font rather than the form's.
    EXPECT_EQ(late->Font()->Name(), QStringLiteral("MS Sans Serif"));
    late->SetParent(form);
    EXPECT_EQ(late->Font()->Height(), -16);
}

TEST_F(ControlsTest, ParentColorAndShowHintFollowTheParent) {
    auto* child = new TPanel(form);
    child->SetParentColor(true);
    child->SetParent(panel);
    panel->SetColor(clYellow);
    EXPECT_EQ(child->Color(), clYellow);
    // Giving the child its own colour clears ParentColor, so the later clBlue on the panel does
    // not reach it.
    child->SetColor(clRed);
    EXPECT_FALSE(child->ParentColor());
    panel->SetColor(clBlue);
    EXPECT_EQ(child->Color(), clRed);

    // ShowHint flows down the same way: the panel follows the form, and the child's effective
    // value follows the panel.
    form->SetShowHint(true);
    EXPECT_TRUE(panel->ShowHint());
    EXPECT_TRUE(child->EffectiveShowHint());
    // Setting the child's own value clears ParentShowHint, just as SetColor clears ParentColor.
    child->SetShowHint(false);
    EXPECT_FALSE(child->ParentShowHint());
    // The short hint is the text before the '|' separator.
    EXPECT_EQ(GetShortHint(QStringLiteral("Primo|Il primo record")), QStringLiteral("Primo"));
}

TEST_F(ControlsTest, PublishedPropertiesAndClassesByName) {
    // Each of these classes must be registered, so that it can be looked up by name when a
    // description is read.
    for (const char* name : {"TForm", "TPanel", "TBitBtn", "TControl", "TWinControl",
                             "TGraphicControl", "TCustomControl", "TCustomPanel", "TFont"})
        EXPECT_NE(FindClass(QString::fromLatin1(name)), nullptr) << name;
    // The form is passed as owner, so the fixture's teardown frees the new button.
    TComponent* made = FindClass(QStringLiteral("TBitBtn"))->CreateComponent(form);
    auto* button = dynamic_cast<TBitBtn*>(made);
    ASSERT_NE(button, nullptr);
    button->SetParent(form);
    // SetPropValue accepts strings, integers and booleans. Dotted paths such as Font.Name reach
    // sub-objects, sets are written as "[fsBold]", and colours can be given by identifier.
    SetPropValue(button, QStringLiteral("Caption"), QStringLiteral("RAVELDA"));
    SetPropValue(button, QStringLiteral("Left"), 424);
    SetPropValue(button, QStringLiteral("Font.Name"), QStringLiteral("Tahoma"));
    SetPropValue(button, QStringLiteral("Font.Style"), QStringLiteral("[fsBold]"));
    SetPropValue(button, QStringLiteral("Color"), QStringLiteral("clBtnFace"));
    SetPropValue(button, QStringLiteral("TabStop"), false);
    EXPECT_EQ(button->Caption(), QStringLiteral("RAVELDA"));
    EXPECT_EQ(button->Left(), 424);
    EXPECT_EQ(button->Font()->Name(), QStringLiteral("Tahoma"));
    // Writing a font sub-property by name clears ParentFont, just as calling the setter does.
    EXPECT_FALSE(button->ParentFont());
    EXPECT_FALSE(button->TabStop());
    EXPECT_EQ(GetEnumProp(button, QStringLiteral("Kind")), QStringLiteral("bkCustom"));
    // Defaults keep values out of descriptions; a parent's font is not stored.
    EXPECT_TRUE(GetPropInfo(panel, QStringLiteral("BevelOuter"))->IsDefaultValue(panel));
    EXPECT_FALSE(GetPropInfo(panel, QStringLiteral("Font"))->IsStored(panel));
    EXPECT_TRUE(GetPropInfo(button, QStringLiteral("Font"))->IsStored(button));
    // A colour reads back as its numeric value, not as the identifier.
    EXPECT_EQ(GetPropValue(panel, QStringLiteral("Color")).toLongLong(), clBtnFace);
    // An unknown enum name raises Exception; the next line shows that a known name is accepted.
    EXPECT_THROW(SetPropValue(panel, QStringLiteral("BevelOuter"), QStringLiteral("bvSideways")),
                 Exception);
    SetPropValue(panel, QStringLiteral("BevelOuter"), QStringLiteral("bvLowered"));
    EXPECT_EQ(panel->BevelOuter(), bvLowered);
}

TEST_F(ControlsTest, GraphicControlsGetEnterLeaveAndClicks) {
    auto* probe = new TProbe(form);
    probe->SetParent(panel);
    int clicked = 0;
    probe->OnClick = [&](TObject*) { ++clicked; };
    // Events go to the panel's window in panel coordinates, because the probe has no window to
    // receive them.
    QWidget* w = panel->Handle();
    // (2, 2) lies outside the probe's 10..29 square, so nothing enters yet.
    MoveTo(w, {2, 2});
    EXPECT_EQ(probe->enters, 0);
    // Entering at (15, 15) delivers the move translated to probe coordinates: 15 - 10 = 5.
    MoveTo(w, {15, 15});
    EXPECT_EQ(probe->enters, 1);
    EXPECT_TRUE(probe->MouseInControl());
    EXPECT_EQ(probe->moves.back(), std::make_pair(5, 5));
    // A further move inside the probe does not enter again.
    MoveTo(w, {16, 16});
    EXPECT_EQ(probe->enters, 1);
    // The press at (16, 16) arrives at the probe as (6, 6), and press plus release inside fires
    // one click.
    ClickAt(w, {16, 16});
    EXPECT_EQ(clicked, 1);
    ASSERT_EQ(probe->downs.size(), 1u);
    EXPECT_EQ(probe->downs[0], std::make_pair(6, 6));
    // Leaving the square sends exactly one leave notification.
    MoveTo(w, {50, 50});
    EXPECT_EQ(probe->leaves, 1);
    // Press inside, release outside: the control keeps the mouse but there is no click.
    SendMouse(w, QEvent::MouseButtonPress, {12, 12});
    // The move reaches the probe even outside its bounds, because it holds the mouse after the
    // press: 60 - 10 = 50 and 40 - 10 = 30.
    SendMouse(w, QEvent::MouseMove, {60, 40}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(probe->moves.back(), std::make_pair(50, 30));
    // The release outside the bounds gives no click, so the count stays at 1.
    SendMouse(w, QEvent::MouseButtonRelease, {60, 40}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicked, 1);
    // A double click on a control without double clicks is a second click.
    probe->SetControlStyle(probe->ControlStyle() - TControlStyle{csDoubleClicks});
    int doubles = 0;
    probe->OnDblClick = [&](TObject*) { ++doubles; };
    // ClickAt makes click 2. The double-click press is then treated as an ordinary press, and its
    // release makes click 3, while OnDblClick never fires.
    ClickAt(w, {15, 15});
    SendMouse(w, QEvent::MouseButtonDblClick, {15, 15});
    SendMouse(w, QEvent::MouseButtonRelease, {15, 15}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicked, 3);
    EXPECT_EQ(doubles, 0);
    // Disabled: still told of enter and leave, but the mouse goes to the parent.
    probe->SetEnabled(false);
    // Moving out first makes the next move a fresh enter.
    MoveTo(w, {50, 50});
    const int leaves = probe->leaves;
    MoveTo(w, {15, 15});
    EXPECT_GT(probe->enters, 1);
    // While disabled, the click goes to the parent, so the probe's OnClick count stays at 3.
    ClickAt(w, {15, 15});
    EXPECT_EQ(clicked, 3);
    MoveTo(w, {50, 50});
    EXPECT_EQ(probe->leaves, leaves + 1);
}

TEST_F(ControlsTest, GraphicControlsPaintIntoTheirParent) {
    auto* probe = new TProbe(form);
    probe->SetParent(panel);
    // With no bevel, every panel pixel outside the probe shows the face colour.
    panel->SetBevelOuter(bvNone);
    QImage img = Grab(panel->Handle());
    // The probe fills 10..29 in panel coordinates: 10 and 29 are red, while 9 and 30 just outside
    // show the panel face.
    EXPECT_EQ(At(img, 10, 10), clRed);
    EXPECT_EQ(At(img, 29, 29), clRed);
    EXPECT_EQ(At(img, 30, 30), ColorToRGB(clBtnFace));
    EXPECT_EQ(At(img, 9, 9), ColorToRGB(clBtnFace));
    // Hiding the probe repaints the parent without it.
    probe->SetVisible(false);
    img = Grab(panel->Handle());
    EXPECT_EQ(At(img, 15, 15), ColorToRGB(clBtnFace));
}

TEST_F(ControlsTest, PanelBevelsBorderAndCaption) {
    struct Case {
        const char* name;
        TPanelBevel outer, inner;
        int bevelWidth, borderWidth;
        // (offset from the edge, top-left colour, bottom-right colour)
        std::vector<std::tuple<int, TColor, TColor>> rings;
    } cases[] = {
        {"raised",
         bvRaised,
         bvNone,
         1,
         0,
         {{0, clBtnHighlight, clBtnShadow}, {1, clBtnFace, clBtnFace}}},
        {"lowered", bvLowered, bvNone, 1, 0, {{0, clBtnShadow, clBtnHighlight}}},
        {"raised and lowered",
         bvRaised,
         bvLowered,
         1,
         0,
         {{0, clBtnHighlight, clBtnShadow}, {1, clBtnShadow, clBtnHighlight}}},
        {"wide with border",
         bvRaised,
         bvLowered,
         2,
         3,
         {{0, clBtnHighlight, clBtnShadow},
          {1, clBtnHighlight, clBtnShadow},
          {2, clBtnFace, clBtnFace},
          {4, clBtnFace, clBtnFace},
          {5, clBtnShadow, clBtnHighlight},
          {6, clBtnShadow, clBtnHighlight},
          {7, clBtnFace, clBtnFace}}},
        {"none", bvNone, bvNone, 1, 0, {{0, clBtnFace, clBtnFace}}},
    };
    // The same panel is reused for every case, so each case sets all four properties rather than
    // relying on earlier values.
    for (const Case& c : cases) {
        panel->SetBevelOuter(c.outer);
        panel->SetBevelInner(c.inner);
        panel->SetBevelWidth(c.bevelWidth);
        panel->SetBorderWidth(c.borderWidth);
        const QImage img = Grab(panel->Handle());
        // For ring d, samples the middle of each side: column d and row d take the top-left
        // colour, while column 99 - d and row 59 - d take the bottom-right colour. In "wide with
        // border", rings 0-1 are the raised outer bevel, 2-4 are the three border pixels of face,
        // 5-6 are the lowered inner bevel, and the face starts at 7.
        for (const auto& [d, tl, br] : c.rings) {
            EXPECT_EQ(At(img, d, 30), ColorToRGB(tl)) << c.name << " ring " << d;
            EXPECT_EQ(At(img, 50, d), ColorToRGB(tl)) << c.name << " ring " << d;
            EXPECT_EQ(At(img, 99 - d, 30), ColorToRGB(br)) << c.name << " ring " << d;
            EXPECT_EQ(At(img, 50, 59 - d), ColorToRGB(br)) << c.name << " ring " << d;
        }
    }
    // The caption is centred.
    panel->SetBevelOuter(bvRaised);
    panel->SetBevelInner(bvNone);
    panel->SetBevelWidth(1);
    panel->SetBorderWidth(0);
    panel->SetCaption(QStringLiteral("Pannello"));
    QImage img = Grab(panel->Handle());
    // Finds the bounding box of caption ink inside the one-pixel bevel; rows are scanned top to
    // bottom, so top is set once and bottom moves with each later row that holds ink.
    int first = -1, last = -1, top = -1, bottom = -1;
    for (int y = 1; y < 59; ++y)
        for (int x = 1; x < 99; ++x)
            if (At(img, x, y) == ColorToRGB(clWindowText)) {
                // Rows are scanned in full, so first has to keep the minimum column seen in any
                // row.
                if (first < 0 || x < first) first = x;
                last = std::max(last, x);
                if (top < 0) top = y;
                bottom = y;
            }
    ASSERT_GE(first, 0);
    // The box centre must lie within 2 pixels of the panel's horizontal middle (50) and within 3
    // pixels of its vertical middle (30).
    EXPECT_NEAR((first + last) / 2.0, 50, 2);
    EXPECT_NEAR((top + bottom) / 2.0, 30, 3);
    // A single border is a sunken edge outside the client area.
    panel->SetBorderStyle(bsSingle);
    // The border takes two pixels on each side: 100 - 4 = 96 and 60 - 4 = 56.
    EXPECT_EQ(panel->ClientRect(), Rect(0, 0, 96, 56));
    img = Grab(panel->Handle());
    // Outermost is the shadow ring, then the dark shadow ring, and only then the raised bevel of
    // the client area.
    EXPECT_EQ(At(img, 0, 0), ColorToRGB(clBtnShadow));
    EXPECT_EQ(At(img, 1, 1), ColorToRGB(cl3DDkShadow));
    EXPECT_EQ(At(img, 2, 2), ColorToRGB(clBtnHighlight)); // the raised bevel, inside
}

TEST_F(ControlsTest, AlignedChildrenShareTheClientArea) {
    // With no bevel, aligned children share the full 100 x 60 client area.
    panel->SetBevelOuter(bvNone);
    auto* top = new TPanel(form);
    top->SetParent(panel);
    top->SetHeight(10);
    top->SetAlign(alTop);
    auto* left = new TPanel(form);
    left->SetParent(panel);
    left->SetWidth(20);
    left->SetAlign(alLeft);
    auto* rest = new TPanel(form);
    rest->SetParent(panel);
    rest->SetAlign(alClient);
    // alTop takes the full width and its 10 rows, alLeft then takes the remaining height on the
    // left with its 20 columns, and alClient gets what is left.
    EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 100, 10));
    EXPECT_EQ(left->BoundsRect(), Rect(0, 10, 20, 60));
    EXPECT_EQ(rest->BoundsRect(), Rect(20, 10, 100, 60));
    // Resizing the parent realigns its children: the top strip and the client area widen, while
    // the left strip keeps its size.
    panel->SetWidth(150);
    EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 150, 10));
    EXPECT_EQ(rest->BoundsRect(), Rect(20, 10, 150, 60));
}

TEST_F(ControlsTest, AnchorsDecideWhatResizingTheParentMoves) {
    auto* fixed = new TPanel(form);
    fixed->SetParent(panel);
    fixed->SetBounds(10, 10, 20, 20);
    auto* right = new TPanel(form);
    right->SetParent(panel);
    right->SetBounds(60, 10, 20, 20);
    right->SetAnchors({akTop, akRight});
    auto* stretch = new TPanel(form);
    stretch->SetParent(panel);
    stretch->SetBounds(10, 40, 80, 10);
    stretch->SetAnchors({akLeft, akTop, akRight, akBottom});
    // The panel grows by 30 in width and 20 in height. fixed keeps its default anchors and does
    // not move, right moves 60 → 90, and stretch widens 90 → 120 and deepens 50 → 70.
    panel->SetBounds(5, 5, 130, 80);
    EXPECT_EQ(fixed->BoundsRect(), Rect(10, 10, 30, 30));
    EXPECT_EQ(right->BoundsRect(), Rect(90, 10, 110, 30));
    EXPECT_EQ(stretch->BoundsRect(), Rect(10, 40, 120, 70));
    // Windows follow their control.
    EXPECT_EQ(right->Handle()->geometry(), QRect(90, 10, 20, 20));
}

TEST_F(ControlsTest, ControlsRefuseImpossibleParents) {
    auto* child = new TPanel(form);
    child->SetParent(panel);
    // Making a control the child of its own descendant, or of itself, throws EInvalidOperation and
    // leaves the parent as it was.
    EXPECT_THROW(panel->SetParent(child), EInvalidOperation);
    EXPECT_THROW(panel->SetParent(panel), EInvalidOperation);
    EXPECT_EQ(panel->Parent(), form);
    // A child freed on its own leaves its parent's list.
    const int count = panel->ControlCount();
    delete child;
    EXPECT_EQ(panel->ControlCount(), count - 1);
    // An index past the end of the control list throws EListError.
    EXPECT_THROW(panel->Controls(5), EListError);
}

TEST_F(ControlsTest, ParentsFreeTheirChildren) {
    // Children owned elsewhere go with the window they are on.
    TForm other(nullptr);
    auto* outer = new TPanel(&other);
    outer->SetParent(&other);
    auto* inner = new TPanel(form); // owned by the first form
    // inner is owned by the first form but sits on a panel of the other form.
    inner->SetParent(outer);
    const int owned = form->ComponentCount();
    delete outer;
    // Deleting outer frees inner as well, and inner leaves its owner's component list, so the
    // count drops by one.
    EXPECT_EQ(form->ComponentCount(), owned - 1);
}

// Gives every test a 153 x 25 button that counts its clicks, with a second button below it to take
// the focus away.
class BitBtnTest : public ::testing::Test {
protected:
    BitBtnTest() {
        form = new TForm(nullptr);
        form->SetBounds(0, 0, 300, 200);
        button = new TBitBtn(form);
        button->SetParent(form);
        button->SetBounds(20, 20, 153, 25);
        button->SetCaption(QStringLiteral("RAVELDA"));
        button->OnClick = [this](TObject*) { ++clicks; };
        other = new TBitBtn(form);
        other->SetParent(form);
        other->SetBounds(20, 60, 75, 25);
        other->SetCaption(QStringLiteral("Altro"));
    }
    ~BitBtnTest() override { delete form; }
    // Grabs only the button's own window, so pixel (0, 0) is the button's top-left corner.
    QImage shot() { return Grab(button->Handle()); }
    TForm* form;
    TBitBtn* button;
    TBitBtn* other;
    int clicks = 0;
};

TEST_F(BitBtnTest, MouseClicksInsideOnly) {
    // The form has to be shown and active for the focus checks to mean anything.
    ShowAndActivate(form);
    // The focus starts on the other button, which proves that the click moves it.
    other->SetFocus();
    ClickAt(button->Handle(), {10, 10});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(button->Focused()); // a click takes the focus
    SendMouse(button->Handle(), QEvent::MouseButtonPress, {10, 10});
    EXPECT_TRUE(button->IsDown());
    // (200, 10) is past the button's 153-pixel width, so the button pops up while the left button
    // is still held.
    SendMouse(button->Handle(), QEvent::MouseMove, {200, 10}, Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(button->IsDown());
    // Moving back inside shows it pressed again.
    SendMouse(button->Handle(), QEvent::MouseMove, {30, 10}, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(button->IsDown());
    SendMouse(button->Handle(), QEvent::MouseMove, {200, 10}, Qt::NoButton, Qt::LeftButton);
    // The release happens outside the button, so no click is counted.
    SendMouse(button->Handle(), QEvent::MouseButtonRelease, {200, 10}, Qt::LeftButton,
              Qt::NoButton);
    EXPECT_EQ(clicks, 1);
    // The right button does not click.
    ClickAt(button->Handle(), {10, 10});
    SendMouse(button->Handle(), QEvent::MouseButtonPress, {10, 10}, Qt::RightButton,
              Qt::RightButton);
    SendMouse(button->Handle(), QEvent::MouseButtonRelease, {10, 10}, Qt::RightButton,
              Qt::NoButton);
    EXPECT_EQ(clicks, 2);
    // Disabled buttons do not click.
    button->SetEnabled(false);
    ClickAt(button->Handle(), {10, 10});
    EXPECT_EQ(clicks, 2);
}

TEST_F(BitBtnTest, SpaceAndEnterClickTheFocusedButton) {
    ShowAndActivate(form);
    button->SetFocus();
    // The space key's press only shows the button pressed.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(button->Handle(), &down);
    EXPECT_TRUE(button->IsDown());
    EXPECT_EQ(clicks, 0); // the click comes with the release
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(button->Handle(), &up);
    EXPECT_EQ(clicks, 1);
    // Return clicks at once, with no separate release step.
    PressKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(clicks, 2);
    // Tab moves the focus on to the next button.
    PressKey(Qt::Key_Tab);
    EXPECT_TRUE(other->Focused());
}

TEST_F(BitBtnTest, ClassicLookUpFocusedAndPressed) {
    ShowAndActivate(form);
    // Moves the focus away so that the first shot shows the unfocused look.
    other->SetFocus();
    QImage img = shot();
    // Up, not focused: soft raised edge, face inside.
    EXPECT_EQ(At(img, 0, 0), ColorToRGB(clBtnHighlight));
    // (152, 24) is the bottom-right corner pixel of the 153 x 25 button.
    EXPECT_EQ(At(img, 152, 24), ColorToRGB(cl3DDkShadow));
    EXPECT_EQ(At(img, 151, 23), ColorToRGB(clBtnShadow));
    EXPECT_EQ(At(img, 3, 12), ColorToRGB(clBtnFace));
    // Focused: black frame around the raised edge, dotted focus rectangle 4 pixels in.
    button->SetFocus();
    img = shot();
    EXPECT_EQ(At(img, 0, 0), ColorToRGB(clWindowFrame));
    EXPECT_EQ(At(img, 152, 24), ColorToRGB(clWindowFrame));
    EXPECT_EQ(At(img, 1, 1), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(At(img, 4, 4), RGB(63, 63, 63));
    EXPECT_EQ(At(img, 5, 4), ColorToRGB(clBtnFace));
    // Pressed: black frame, then a shadow frame; the caption moves one pixel right and down.
    const auto ink = [](const QImage& i) {
        int first = -1, top = -1;
        for (int y = 0; y < i.height(); ++y)
            for (int x = 5; x < i.width() - 5; ++x)
                if (At(i, x, y) == ColorToRGB(clWindowText) && y > 5 && y < 20) {
                    if (first < 0 || x < first) first = x;
                    if (top < 0) top = y;
                }
        return std::make_pair(first, top);
    };
    // Measured on the focused, up image, which is the state just before the press.
    const auto upInk = ink(img);
    ASSERT_GE(upInk.first, 0);
    // A press with no release, so the shot shows the pressed look.
    SendMouse(button->Handle(), QEvent::MouseButtonPress, {10, 10});
    img = shot();
    EXPECT_EQ(At(img, 0, 0), ColorToRGB(clWindowFrame));
    EXPECT_EQ(At(img, 1, 1), ColorToRGB(clBtnShadow));
    EXPECT_EQ(At(img, 150, 22), ColorToRGB(clBtnFace));
    const auto downInk = ink(img);
    // The caption moves exactly one pixel right and one pixel down.
    EXPECT_EQ(downInk.first, upInk.first + 1);
    EXPECT_EQ(downInk.second, upInk.second + 1);
    // Releasing inside completes the only click of this test.
    SendMouse(button->Handle(), QEvent::MouseButtonRelease, {10, 10}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(BitBtnTest, DisabledCaptionIsEmbossed) {
    button->SetEnabled(false);
    const QImage img = shot();
    // Counts shadow, highlight and text-colour pixels inside the frame; the caption must use the
    // first two and never the third.
    int shadow = 0, light = 0, dark = 0;
    for (int y = 3; y < 22; ++y)
        for (int x = 3; x < 150; ++x) {
            const TColor c = At(img, x, y);
            shadow += c == ColorToRGB(clBtnShadow);
            light += c == ColorToRGB(clBtnHighlight);
            dark += c == ColorToRGB(clWindowText);
        }
    EXPECT_GT(shadow, 10);
    EXPECT_GT(light, 10);
    EXPECT_EQ(dark, 0);
}

TEST_F(BitBtnTest, KindsGiveCaptionAndModalResult) {
    // Created on the stack with no owner, so each button is destroyed at the end of the test.
    TBitBtn ok(nullptr);
    // Setting the kind also sets the caption, the modal result and the default flag.
    ok.SetKind(bkOK);
    EXPECT_EQ(ok.Caption(), QStringLiteral("OK"));
    EXPECT_EQ(ok.ModalResult(), mrOk);
    EXPECT_TRUE(ok.Default());
    TBitBtn custom(nullptr);
    EXPECT_EQ(custom.Kind(), bkCustom);
    EXPECT_TRUE(custom.TabStop());
    EXPECT_EQ(custom.ModalResult(), mrNone);
}
