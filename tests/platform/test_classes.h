// Small published classes for the platform tests: a font-like sub-object, a control-like component
// with a parent, a collection, and a form-like root with published fields and handlers.
// Their descriptions are in test_classes.cpp.
#pragma once

#include "platform/collection.h"
#include "platform/component.h"
#include "platform/events.h"
#include "platform/properties.h"
#include "platform/strings.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <memory>
#include <vector>

// The enumerator order here must match the order of the name lists given to RegisterEnum below.
enum TTestAlign { taNone, taTop, taBottom, taClient };
enum TTestStyle { tsBold, tsItalic, tsUnderline };
using TTestStyles = TSet<TTestStyle>;

// The registrations run while this inline constant is initialized. The && only joins both calls
// into one bool, and the second call runs only when the first returns true.
inline const bool testEnumsRegistered =
    RegisterEnum<TTestAlign>(QStringLiteral("TTestAlign"),
                             {"taNone", "taTop", "taBottom", "taClient"}) &&
    RegisterEnum<TTestStyle>(QStringLiteral("TTestStyle"), {"tsBold", "tsItalic", "tsUnderline"});

// The lambda is called at once, so both integer names are registered during static initialization.
// These are the names behind the Idents("TTestColor") of TTestFont::Color.
inline const bool testIdentsRegistered = [] {
    RegisterIntegerIdents(
        QStringLiteral("TTestColor"),
        {{0x000000FF, QStringLiteral("clTestRed")}, {-2147483633LL, QStringLiteral("clTestFace")}});
    return true;
}();

// A persistent sub-object with no owner of its own; TTestControl holds one and copies into it
// rather than replacing it.
class TTestFont : public TPersistent {
    RAVELDA_CLASS(TTestFont, TPersistent)
public:
    int Height() const { return height_; }
    void SetHeight(int v) { height_ = v; }
    QString Name() const { return name_; }
    void SetName(const QString& v) { name_ = v; }
    TTestStyles Style() const { return style_; }
    void SetStyle(TTestStyles v) { style_ = v; }
    qint32 Color() const { return color_; }
    void SetColor(qint32 v) { color_ = v; }
    // A source that is a TTestFont has all four fields copied; any other source goes to the base
    // Assign.
    void Assign(const TPersistent* Source) override {
        if (auto* f = dynamic_cast<const TTestFont*>(Source)) {
            height_ = f->height_;
            name_ = f->name_;
            style_ = f->style_;
            color_ = f->color_;
            return;
        }
        TPersistent::Assign(Source);
    }

private:
    // These initial values are the same ones declared as Defaults in test_classes.cpp.
    int height_ = -11;
    QString name_ = QStringLiteral("MS Sans Serif");
    TTestStyles style_;
    qint32 color_ = 0;
};

class TTestColumn : public TCollectionItem {
    RAVELDA_CLASS(TTestColumn, TCollectionItem)
public:
    // The item is created for a given collection; TTestControl's collection is made with
    // TTestColumn::StaticClass() as its item class.
    explicit TTestColumn(TCollection* c) : TCollectionItem(c) {}
    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString& v) { fieldName_ = v; }
    int Width() const { return width_; }
    void SetWidth(int v) { width_ = v; }
    // Both fields are copied from another TTestColumn; any other source goes to
    // TCollectionItem::Assign.
    void Assign(const TPersistent* Source) override {
        if (auto* s = dynamic_cast<const TTestColumn*>(Source)) {
            fieldName_ = s->fieldName_;
            width_ = s->width_;
            return;
        }
        TCollectionItem::Assign(Source);
    }

private:
    QString fieldName_;
    int width_ = 64;
};

// Records the order of Loaded calls across components.
inline std::vector<QString>& LoadedLog() {
    // This static vector is shared by every component and test in the program, and nothing here
    // clears it.
    static std::vector<QString> log;
    return log;
}

class TTestControl : public TComponent {
    RAVELDA_CLASS(TTestControl, TComponent)
public:
    // The control owns its font, string list and column collection through unique_ptr, so they
    // live exactly as long as the control. The collection is told to make TTestColumn items and is
    // given this control as its owner.
    explicit TTestControl(TComponent* AOwner)
        : TComponent(AOwner), font_(std::make_unique<TTestFont>()),
          items_(std::make_unique<TStringList>()),
          columns_(std::make_unique<TCollection>(TTestColumn::StaticClass(), this)) {}
    // Leaving the parent first removes this pointer from the parent's children_, so the parent
    // does not keep a pointer to a destroyed control.
    ~TTestControl() override { SetParent(nullptr); }

    QString Caption() const { return caption_; }
    void SetCaption(const QString& v) { caption_ = v; }
    int Left() const { return left_; }
    void SetLeft(int v) { left_ = v; }
    qint16 Small() const { return small_; }
    void SetSmall(qint16 v) { small_ = v; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    double Ratio() const { return ratio_; }
    void SetRatio(double v) { ratio_ = v; }
    TTestAlign Align() const { return align_; }
    void SetAlign(TTestAlign v) { align_ = v; }
    TTestStyles Options() const { return options_; }
    void SetOptions(TTestStyles v) { options_ = v; }
    TTestFont* Font() const { return font_.get(); }
    // SetFont and SetItems copy the given object's contents into the owned instance through
    // Assign. The caller keeps its own object, and font_ and items_ never change identity.
    void SetFont(const TTestFont* f) { font_->Assign(f); }
    TStrings* Items() const { return items_.get(); }
    void SetItems(const TStrings* s) { items_->Assign(s); }
    TCollection* Columns() const { return columns_.get(); }
    QByteArray Data() const { return data_; }
    void SetData(const QByteArray& d) { data_ = d; }
    int Hidden() const { return hidden_; }
    void SetHidden(int v) { hidden_ = v; }

    TComponent* Buddy() const { return buddy_; }
    // The free notification moves from the old buddy to the new one. When the buddy is destroyed,
    // Notification with opRemove clears buddy_.
    void SetBuddy(TComponent* v) {
        if (buddy_) buddy_->RemoveFreeNotification(this);
        buddy_ = v;
        if (buddy_) buddy_->FreeNotification(this);
    }
    TNotifyEvent OnClick;
    std::function<void(TObject*, int&)> OnKey;

    TTestControl* Parent() const { return parent_; }
    // The control is first removed from the old parent's list and then appended to the new one, so
    // setting the same parent again moves it to the end. A null parent only detaches.
    void SetParent(TTestControl* p) {
        if (parent_)
            parent_->children_.erase(
                std::remove(parent_->children_.begin(), parent_->children_.end(), this),
                parent_->children_.end());
        parent_ = p;
        if (p) p->children_.push_back(this);
    }
    const std::vector<TTestControl*>& Children() const { return children_; }

    // Every TTestControl reports a parent for the component machinery; TTestForm overrides this to
    // act as a root.
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override { return parent_; }
    void SetParentComponent(TComponent* Value) override {
        // A value that is not a TTestControl casts to null and so detaches the control.
        SetParent(dynamic_cast<TTestControl*>(Value));
    }

    // When a component is removed, each stored pointer to it is dropped: buddy_, parent_ and any
    // entry in children_.
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove) {
            if (AComponent == buddy_) buddy_ = nullptr;
            if (AComponent == parent_) parent_ = nullptr;
            children_.erase(std::remove(children_.begin(), children_.end(), AComponent),
                            children_.end());
        }
    }
    // Loaded appends the name to the shared log. It also copies buddy_ so a test can later check
    // whether the reference was already set when Loaded ran.
    void Loaded() override {
        TComponent::Loaded();
        LoadedLog().push_back(Name());
        // References are resolved before any component hears that loading finished.
        buddyAtLoaded_ = buddy_;
    }
    TComponent* buddyAtLoaded_ = nullptr;

private:
    QString caption_;
    int left_ = 0;
    qint16 small_ = 0;
    bool visible_ = true;
    double ratio_ = 0;
    TTestAlign align_ = taNone;
    // This initial value matches the Default(TTestStyles{tsBold}) in the class description.
    TTestStyles options_{tsBold};
    std::unique_ptr<TTestFont> font_;
    std::unique_ptr<TStringList> items_;
    std::unique_ptr<TCollection> columns_;
    QByteArray data_;
    int hidden_ = 0;
    TComponent* buddy_ = nullptr;
    TTestControl* parent_ = nullptr;
    std::vector<TTestControl*> children_;
};

// A subclass inherits every registration and adds its own.
class TTestButton : public TTestControl {
    RAVELDA_CLASS(TTestButton, TTestControl)
public:
    explicit TTestButton(TComponent* AOwner) : TTestControl(AOwner) {}
    int Spacing() const { return spacing_; }
    void SetSpacing(int v) { spacing_ = v; }

private:
    // Four matches the Default(4) registered for Spacing.
    int spacing_ = 4;
};

// A non-visual component: no parent.
class TTestSource : public TComponent {
    RAVELDA_CLASS(TTestSource, TComponent)
public:
    explicit TTestSource(TComponent* AOwner) : TComponent(AOwner) {}
    TTestSource* Next() const { return next_; }
    void SetNext(TTestSource* v) { next_ = v; }
    // Loaded records the name in the same log as TTestControl, so the order across both kinds of
    // component can be compared.
    void Loaded() override {
        TComponent::Loaded();
        LoadedLog().push_back(Name());
    }

private:
    TTestSource* next_ = nullptr;
};

// A form-like root with published fields and handlers.
class TTestForm : public TTestControl {
    RAVELDA_CLASS(TTestForm, TTestControl)
public:
    explicit TTestForm(TComponent* AOwner = nullptr) : TTestControl(AOwner) {}
    // Destroying and DestroyComponents run in the form's own destructor, so owned components go
    // away before TTestControl's destructor runs and while the object is still a TTestForm.
    ~TTestForm() override {
        Destroying();
        DestroyComponents();
    }
    TTestButton* Button1 = nullptr;
    TTestSource* Source1 = nullptr;
    int clicks = 0;
    TObject* lastSender = nullptr;
    // Counts clicks and remembers who sent the last one, so a test can check that a bound event
    // reached this form.
    void Button1Click(TObject* Sender) {
        ++clicks;
        lastSender = Sender;
    }
    // The key is passed by reference; setting it to 0 changes the caller's value.
    void KeyHandler(TObject*, int& key) { key = 0; }
    // Returning false makes the form a root even though it derives from TTestControl.
    bool HasParent() const override { return false; }
};
