// The descriptions of the platform tests' published classes: in one source file, since the
// program links every test file together.
#include "test_classes.h"

// Each Default matches the field's initial value in TTestFont, so a new font holds every property
// at its default. Idents ties Color to the names registered under "TTestColor" in test_classes.h.
RAVELDA_DEFINE_CLASS(TTestFont) {
    c.Property("Height", &TTestFont::Height, &TTestFont::SetHeight).Default(-11);
    c.Property("Name", &TTestFont::Name, &TTestFont::SetName).Default("MS Sans Serif");
    c.Property("Style", &TTestFont::Style, &TTestFont::SetStyle).Default(TTestStyles{});
    c.Property("Color", &TTestFont::Color, &TTestFont::SetColor).Default(0).Idents("TTestColor");
}

RAVELDA_DEFINE_CLASS(TTestColumn) {
    c.Property("FieldName", &TTestColumn::FieldName, &TTestColumn::SetFieldName);
    c.Property("Width", &TTestColumn::Width, &TTestColumn::SetWidth).Default(64);
}

// Columns is registered with a getter only, so it is reached through the collection object. Hidden
// is marked Stored(false). The Default of Options, {tsBold}, equals the initial value of options_.
RAVELDA_DEFINE_CLASS(TTestControl) {
    c.Property("Caption", &TTestControl::Caption, &TTestControl::SetCaption);
    c.Property("Left", &TTestControl::Left, &TTestControl::SetLeft).Default(0);
    c.Property("Small", &TTestControl::Small, &TTestControl::SetSmall).Default(0);
    c.Property("Visible", &TTestControl::Visible, &TTestControl::SetVisible).Default(true);
    c.Property("Ratio", &TTestControl::Ratio, &TTestControl::SetRatio);
    c.Property("Align", &TTestControl::Align, &TTestControl::SetAlign).Default(taNone);
    c.Property("Options", &TTestControl::Options, &TTestControl::SetOptions)
        .Default(TTestStyles{tsBold});
    c.Property("Font", &TTestControl::Font, &TTestControl::SetFont);
    c.Property("Items", &TTestControl::Items, &TTestControl::SetItems);
    c.Property("Columns", &TTestControl::Columns);
    c.Property("Data", &TTestControl::Data, &TTestControl::SetData);
    c.Property("Hidden", &TTestControl::Hidden, &TTestControl::SetHidden).Default(0).Stored(false);
    c.Property("Buddy", &TTestControl::Buddy, &TTestControl::SetBuddy);
    // Events are registered apart from properties: OnClick has the TNotifyEvent shape, while OnKey
    // passes the key by reference.
    c.Event("OnClick", &TTestControl::OnClick);
    c.Event("OnKey", &TTestControl::OnKey);
}

// Only Spacing is registered here; according to test_classes.h, the properties and events of
// TTestControl carry over to the subclass.
RAVELDA_DEFINE_CLASS(TTestButton) {
    c.Property("Spacing", &TTestButton::Spacing, &TTestButton::SetSpacing).Default(4);
}

RAVELDA_DEFINE_CLASS(TTestSource) {
    c.Property("Next", &TTestSource::Next, &TTestSource::SetNext);
}

// Fields and methods are published by name, so a loader can fill Button1 and Source1 and bind a
// handler such as Button1Click from the name written in a description.
RAVELDA_DEFINE_CLASS(TTestForm) {
    c.Field("Button1", &TTestForm::Button1);
    c.Field("Source1", &TTestForm::Source1);
    c.Method("Button1Click", &TTestForm::Button1Click);
    c.Method("KeyHandler", &TTestForm::KeyHandler);
}
