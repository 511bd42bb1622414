// TwwDBNavigator: its properties, the child check, enabling, accelerators, renaming and the
// default button set at the first paint.
#include "navigator/wwdbnavigator.h"

#include "data/dataset.h"
#include "data/datasource.h"
#include "navigator/wwnavstyles.h"
#include "platform/exceptions.h"
#include "platform/imagelist.h"
#include "platform/properties.h"

#include <QScopeGuard>
#include <QWidget>

// The enumerations are registered first for the property types below. BevelOuter is redeclared
// with bvNone as its default, which matches the constructor.
RAVELDA_DEFINE_CLASS(TwwDBNavigator) {
    RegisterNavigatorEnums();
    c.Property("AutosizeStyle", &TwwDBNavigator::AutosizeStyle, &TwwDBNavigator::SetAutosizeStyle)
        .Default(asSizeNavigator);
    c.Property("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter)
        .Default(bvNone);
    c.Property("DataSource", &TwwDBNavigator::DataSource, &TwwDBNavigator::SetDataSource);
    c.Property("DisableThemes", &TwwDBNavigator::DisableThemes, &TwwDBNavigator::SetDisableThemes)
        .Default(false);
    c.Property("Flat", &TwwDBNavigator::Flat, &TwwDBNavigator::SetFlat).Default(true);
    c.Property("ImageList", &TwwDBNavigator::ImageList, &TwwDBNavigator::SetImageList);
    c.Property("Layout", &TwwDBNavigator::Layout, &TwwDBNavigator::SetLayout).Default(nlHorizontal);
    c.Property("MoveBy", &TwwDBNavigator::MoveBy, &TwwDBNavigator::SetMoveBy).Default(10);
    c.Property("Options", &TwwDBNavigator::Options, &TwwDBNavigator::SetOptions)
        .Default(TwwNavOptions{noConfirmDelete});
    // ShowHint is stored only when the navigator does not follow its parent's ShowHint.
    c.Property("ShowHint", &TwwDBNavigator::ShowHint, &TwwDBNavigator::SetShowHint)
        .Default(false)
        .Stored(std::function<bool(const TwwDBNavigator&)>(
            [](const TwwDBNavigator& t) { return !t.ParentShowHint(); }));
    c.Property("RepeatInterval", &TwwDBNavigator::RepeatInterval,
               &TwwDBNavigator::SetRepeatInterval);
    c.Property("Transparent", &TwwDBNavigator::Transparent, &TwwDBNavigator::SetTransparent)
        .Default(false);
    c.Property("TransparentClearsBackground", &TwwDBNavigator::TransparentClearsBackground,
               &TwwDBNavigator::SetTransparentClearsBackground)
        .Default(false);
}

// The buttons container, the data link and the repeat interval each receive this navigator and
// live as long as it does.
TwwDBNavigator::TwwDBNavigator(TComponent* AOwner)
    : TwwCustomTransparentPanel(AOwner), buttons_(std::make_unique<TwwNavButtons>(this)),
      dataLink_(std::make_unique<TwwNavDataLink>(this)),
      repeatInterval_(std::make_unique<TwwNavRepeatInterval>(this)) {
    // Only buttons are children, and only through the buttons container or a description.
    SetControlStyle(ControlStyle() - TControlStyle{csAcceptsControls, csSetCaption});
    SetCaption(QString());
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    // Width 1 marks a navigator that has never been sized (the first paint sizes it).
    SetBounds(Left(), Top(), 1, Height());
}

TwwDBNavigator::~TwwDBNavigator() {
    // Destroying is raised first, so SetDataSource and Notification skip their button updates
    // during teardown. BeginUpdate keeps AlignControls, which relays out only at update count 0,
    // idle while buttons are deleted.
    Destroying();
    buttons_->BeginUpdate();
    // The buttons go while the container, the data link and the bookmarks they use are here.
    while (ControlCount() > 0)
        delete Controls(ControlCount() - 1);
    bookmarks_.clear();
    // The link is detached last, after every button that reads it is gone.
    dataLink_->SetDataSource(nullptr);
}

TDataSource* TwwDBNavigator::DataSource() const {
    return dataLink_->DataSource();
}

void TwwDBNavigator::SetDataSource(TDataSource* Value) {
    // FreeNotification makes the source's removal reach Notification, which detaches it.
    if (Value) Value->FreeNotification(this);
    dataLink_->SetDataSource(Value);
    if (!IsDestroying()) buttons_->UpdateAll(ucGeneral);
}

void TwwDBNavigator::SetAutosizeStyle(TwwNavAutoSizeStyle Value) {
    if (Value == autosizeStyle_) return;
    autosizeStyle_ = Value;
    buttons_->Relayout();
}

void TwwDBNavigator::SetLayout(TwwNavLayout Value) {
    if (Value == layout_) return;
    layout_ = Value;
    buttons_->Relayout();
}

void TwwDBNavigator::SetFlat(bool Value) {
    // flat_ is kept so that Loaded can reapply it to buttons read from a description after this
    // setter ran.
    flat_ = Value;
    for (int i = 0; i < buttons_->Count(); ++i)
        buttons_->Buttons(i)->SetFlat(Value);
}

void TwwDBNavigator::SetImageList(TImageList* Value) {
    imageList_ = Value;
    // The registration lets Notification clear imageList_ when the list is removed.
    if (Value) Value->FreeNotification(this);
    // Buttons on their own image take the new list; those on the default glyphs stay there.
    for (int i = 0; i < buttons_->Count(); ++i) {
        TwwNavButton* b = buttons_->Buttons(i);
        if (b->ImageIndex() >= 0) b->SetImageList(Value);
    }
}

void TwwDBNavigator::SetMoveBy(int Value) {
    if (Value == moveBy_) return;
    moveBy_ = Value;
    for (int i = 0; i < buttons_->Count(); ++i) {
        TwwNavButton* b = buttons_->Buttons(i);
        // Only the page buttons' hints carry the MoveBy count, so only they are reformatted with
        // the new value.
        if (b->Style() == nbsPriorPage || b->Style() == nbsNextPage)
            b->SetHint(FormatNavHint(b->Hint(), Value));
    }
}

void TwwDBNavigator::SetShowHint(bool Value) {
    // The panel's own flag is set first, then each button takes the same value.
    TwwCustomTransparentPanel::SetShowHint(Value);
    for (int i = 0; i < buttons_->Count(); ++i)
        buttons_->Buttons(i)->SetShowHint(Value);
}

TwwNavButtonStyles TwwDBNavigator::VisibleStyles() const {
    TwwNavButtonStyles styles;
    for (int i = 0; i < buttons_->Count(); ++i) {
        const TwwNavButtonStyle s = buttons_->Buttons(i)->Style();
        // Buttons whose style IsDataStyle rejects are left out, so the result holds data styles
        // only.
        if (IsDataStyle(s)) styles.Include(s);
    }
    return styles;
}

void TwwDBNavigator::SetVisibleStyles(TwwNavButtonStyles Value) {
    // Outside loading, an empty navigator first gets its default buttons, so the show and hide
    // calls below act on real buttons.
    if (!IsLoading() && buttons_->Count() == 0) buttons_->CreateDefaultSet();
    // Every style from nbsFirst to nbsCustom is visited: styles in Value are shown and all others
    // are hidden.
    for (int s = nbsFirst; s <= nbsCustom; ++s) {
        const auto style = static_cast<TwwNavButtonStyle>(s);
        if (Value.Contains(style))
            buttons_->ShowStyle(style);
        else
            buttons_->HideStyle(style);
    }
    // Hidden buttons leave the rows and shown ones take their places at once.
    buttons_->Relayout();
}

int TwwDBNavigator::BorderInset() const {
    // Example: both bevels set gives 2, one gives 1, neither gives 0.
    return (BevelInner() != bvNone ? 1 : 0) + (BevelOuter() != bvNone ? 1 : 0);
}

int TwwDBNavigator::TotalButtonWidth() const {
    int total = 0;
    for (int i = 0; i < buttons_->Count(); ++i) {
        const TwwNavButton* b = buttons_->Buttons(i);
        // Buttons the container skips add nothing to the width.
        if (!buttons_->SkipButton(b)) total += b->Width();
    }
    return total;
}

// Strict chooses between throwing and returning nullptr when the source or its dataset is missing.
// The message names the source, or its class when the source has no name.
TDataSet* TwwDBNavigator::GetDataSet(bool Strict) const {
    TDataSource* source = DataSource();
    if (!source) {
        if (Strict) throw EInvalidOperation(QStringLiteral("Error, DataSource not assigned"));
        return nullptr;
    }
    if (!source->DataSet()) {
        if (Strict)
            throw EInvalidOperation(QStringLiteral("%1: %2").arg(
                QString::fromLatin1(dbtext::MissingDataSet),
                source->Name().isEmpty() ? source->ClassName() : source->Name()));
        return nullptr;
    }
    return source->DataSet();
}

void TwwDBNavigator::TakeDataSource(TComponent* Component, bool Force) {
    if (!Component) return;
    // Any component whose DataSource property holds a TDataSource supplies it. Otherwise Force
    // clears the navigator's source; without Force the source stays.
    auto* source = dynamic_cast<TDataSource*>(GetComponentProp(Component, "DataSource"));
    if (source)
        SetDataSource(source);
    else if (Force)
        SetDataSource(nullptr);
}

bool TwwDBNavigator::DialogChar(QChar Char) {
    // Keys are ignored while the navigator has no parent or the parent is not showing.
    if (!Parent() || !Parent()->Showing()) return false;
    const QChar wanted = Char.toUpper();
    for (int i = 0; i < buttons_->Count(); ++i) {
        TwwNavButton* b = buttons_->Buttons(i);
        const QString& caption = b->Caption();
        bool accel = false;
        // Finds the first '&' not followed by another '&'; a doubled '&' is a literal and is
        // skipped. A trailing '&' is never examined. Example: "Save && &Close" has C as its
        // accelerator.
        for (qsizetype k = 0; k + 1 < caption.size(); ++k) {
            if (caption[k] != QLatin1Char('&')) continue;
            if (caption[k + 1] == QLatin1Char('&')) {
                ++k;
                continue;
            }
            // The first single '&' decides; a mismatch ends the scan of this caption.
            accel = caption[k + 1].toUpper() == wanted;
            break;
        }
        // Only an enabled, visible button is clicked. The first match wins and the key counts as
        // handled.
        if (accel && b->Enabled() && b->Visible()) {
            b->Click();
            return true;
        }
    }
    return false;
}

void TwwDBNavigator::Loaded() {
    TwwCustomTransparentPanel::Loaded();
    // Reapplied so that buttons read from the description take the navigator's flat and image-list
    // settings.
    SetFlat(flat_);
    SetImageList(imageList_);
    // As when the window is made: every button takes its state, then the buttons are placed.
    if (IsDesigning())
        for (int i = 0; i < buttons_->Count(); ++i)
            buttons_->Buttons(i)->NameFromStyle();
    // Reassigning the same source reruns the general button update now that loading is over.
    SetDataSource(DataSource());
    // The buttons are arranged before the navigator sizes itself.
    buttons_->Arrange();
    AutoSize();
}

void TwwDBNavigator::Notification(TComponent* AComponent, TOperation Operation) {
    TwwCustomTransparentPanel::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (dataLink_ && AComponent == DataSource()) {
        // While destroying, the link is detached directly and no button update follows.
        if (IsDestroying())
            dataLink_->SetDataSource(nullptr);
        else
            SetDataSource(nullptr);
    }
    if (AComponent == imageList_) imageList_ = nullptr;
    // A dataset that is going away has the bookmarks kept for it dropped.
    if (auto* ds = dynamic_cast<TDataSet*>(AComponent)) DropBookmarks(ds);
}

void TwwDBNavigator::SetName(const QString& NewName) {
    const QString old = Name();
    TwwCustomTransparentPanel::SetName(NewName);
    // Buttons are renamed only when the earlier name was non-empty and differs from the new one.
    if (old.isEmpty() || old == NewName) return;
    for (int i = 0; i < buttons_->Count(); ++i) {
        TwwNavButton* b = buttons_->Buttons(i);
        // Example: renaming Nav1 to Orders turns Nav1First into OrdersFirst; names without the old
        // prefix stay as they are.
        if (b->Name().startsWith(old)) b->SetName(NewName + b->Name().mid(old.size()));
    }
}

void TwwDBNavigator::CMEnabledChanged() {
    TwwCustomTransparentPanel::CMEnabledChanged();
    // Every button takes the navigator's enabled state; after enabling, a general update follows.
    for (int i = 0; i < buttons_->Count(); ++i)
        buttons_->Buttons(i)->SetEnabled(Enabled());
    if (Enabled()) buttons_->UpdateAll(ucGeneral);
}

void TwwDBNavigator::ValidateInsert(TControl* AControl) {
    // Any control that is not a TwwNavButton is refused with EInvalidOperation.
    if (!dynamic_cast<TwwNavButton*>(AControl))
        throw EInvalidOperation(
            QStringLiteral("TwwDBNavigator only accepts controls derived from TwwNavButton"));
}

void TwwDBNavigator::Paint() {
    // A Paint reached while the default set is being created draws nothing.
    if (creatingDefaultSet_) return;
    const bool first = !painted_;
    painted_ = true;
    // Only the first paint of a navigator with no buttons, outside loading and destruction,
    // creates the default set.
    if (first && buttons_->Count() == 0 && !IsLoading() && !IsDestroying()) {
        creatingDefaultSet_ = true;
        // The guard clears the flag if CreateDefaultSet throws. On success it is dismissed, and
        // the flag stays raised through the sizing below, so a Paint reached meanwhile returns
        // early.
        auto notCreating = qScopeGuard([this] { creatingDefaultSet_ = false; });
        buttons_->CreateDefaultSet();
        notCreating.dismiss();
        // Width 1 is the constructor's never-sized mark. The navigator then takes the summed width
        // of the non-skipped buttons and the first button's height, and the parent is invalidated
        // to redraw around the new bounds.
        if (Width() == 1 && buttons_->Count() > 0) {
            SetBounds(Left(), Top(), TotalButtonWidth(), buttons_->Buttons(0)->Height());
            if (Parent()) Parent()->Invalidate();
        } else if (buttons_->Count() > 0) {
            // A navigator that was already sized keeps its size, and the buttons are laid out
            // within it.
            buttons_->Relayout();
        }
        creatingDefaultSet_ = false;
    }
    TwwCustomTransparentPanel::Paint();
}

void TwwDBNavigator::AlignControls(TControl* AControl, TRect& Rect) {
    (void)AControl;
    (void)Rect;
    // The buttons are placed by the navigator's own layout, not by alignment; while buttons are
    // being added the navigator keeps its size until the last one is in.
    if (buttons_->UpdateCount() == 0) buttons_->Relayout();
}

void TwwDBNavigator::DataChanged() {
    // Each link notification becomes one UpdateAll with its own reason, so buttons can tell data,
    // editing and active changes apart.
    buttons_->UpdateAll(ucDataChanged);
}

void TwwDBNavigator::EditingChanged() {
    buttons_->UpdateAll(ucEditingChanged);
}

void TwwDBNavigator::ActiveChanged() {
    TDataSource* source = DataSource();
    // When the source's dataset is now inactive, its bookmarks are dropped before the buttons
    // update.
    if (source && source->DataSet() && !source->DataSet()->Active())
        DropBookmarks(source->DataSet());
    buttons_->UpdateAll(ucActiveChanged);
}
