// TInplaceEdit: the edit control over a grid's current cell. A Qt line edit fills the control;
// its keys go through the control's KeyDown and KeyPress first (and from there to the grid), and
// only what they leave reaches the line edit.
#include "platform/application.h"
#include "platform/grids.h"
#include "platform/properties.h"
#include "platform/services.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

RAVELDA_DEFINE_CLASS(TInplaceEdit) {}

// Routes the line edit's keys and focus through the control.
class TInplaceEditFilter : public QObject {
public:
    explicit TInplaceEditFilter(TInplaceEdit* edit) : QObject(edit->LineEdit()), edit_(edit) {}

protected:
    // Key presses are swallowed whenever FilterKey reports that it used the key. Releases, focus
    // changes and other events are only observed and still reach the line edit.
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            Word key = VirtualKeyFromQt(k->key(), k->modifiers());
            TShiftState shift = ShiftStateFromQt(k->modifiers());
            // Qt reports Shift+Tab as Key_Backtab, so Shift is added back for the grid's Tab
            // handling.
            if (k->key() == Qt::Key_Backtab) shift.Include(ssShift);
            bool used = true;
            GuardedCall(edit_, [&] { used = edit_->FilterKey(key, shift, k->text()); });
            return used;
        }
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->isAutoRepeat()) return false;
            Word key = VirtualKeyFromQt(k->key(), k->modifiers());
            GuardedCall(edit_, [&] {
                NoteKeyState(key, false);
                edit_->KeyUp(key, ShiftStateFromQt(k->modifiers()));
            });
            return false;
        }
        case QEvent::ShortcutOverride:
            // Every key is the editor's or the grid's, never a window shortcut.
            e->accept();
            return true;
        case QEvent::FocusIn:
            edit_->WidgetFocusIn();
            return false;
        case QEvent::FocusOut:
            edit_->WidgetFocusOut(static_cast<QFocusEvent*>(e)->reason());
            return false;
        default:
            return false;
        }
    }

private:
    TInplaceEdit* edit_;
};

TInplaceEdit::TInplaceEdit(TComponent* AOwner) : TWinControl(AOwner) {
    // The line edit fills the control (see Resize) and takes its focus through the focus proxy.
    // The control stays hidden and out of the tab order until Move shows it over a cell.
    edit_ = new QLineEdit(Handle());
    edit_->setFrame(false);
    edit_->setContextMenuPolicy(Qt::NoContextMenu);
    edit_->setFont(Font()->Handle());
    edit_->installEventFilter(new TInplaceEditFilter(this));
    // textEdited fires for user edits only, and it is what marks the text as modified.
    QObject::connect(edit_, &QLineEdit::textEdited, edit_, [this] { TextEdited(); });
    Handle()->setFocusProxy(edit_);
    SetTabStop(false);
    SetVisible(false);
}

TInplaceEdit::~TInplaceEdit() = default;

QString TInplaceEdit::Text() const {
    return edit_->text();
}

void TInplaceEdit::SetEditText(const QString& Value) {
    settingText_ = true;
    edit_->setText(Value);
    settingText_ = false;
}

void TInplaceEdit::SetMaxLength(int Value) {
    maxLength_ = Value < 0 ? 0 : Value;
    // A limit of 0 means no limit and is given to the line edit as 32767.
    edit_->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

int TInplaceEdit::SelStart() const {
    return edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
}

int TInplaceEdit::SelLength() const {
    return edit_->hasSelectedText() ? edit_->selectionLength() : 0;
}

void TInplaceEdit::SetSel(int Start, int Length) {
    edit_->setSelection(Start, Length);
}

void TInplaceEdit::SelectAll() {
    edit_->selectAll();
}

void TInplaceEdit::Deselect() {
    edit_->deselect();
    edit_->setCursorPosition(edit_->text().size());
}

void TInplaceEdit::UpdateContents() {
    if (!grid_) return;
    SetEditText(QString());
    // The text is emptied before the cell's mask is set and the cell's text is loaded. modified_
    // is cleared last, since loading a cell is not an edit.
    SetEditMask(grid_->GetEditMask(grid_->Col(), grid_->Row()));
    SetEditText(grid_->GetEditText(grid_->Col(), grid_->Row()));
    SetMaxLength(grid_->GetEditLimit());
    modified_ = false;
}

void TInplaceEdit::Move(const TRect& Rect) {
    // An empty rectangle means the current cell has no place on screen, so the editor hides
    // instead.
    if (Rect.IsEmpty()) {
        HideEditor();
        return;
    }
    SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    SetVisible(true);
    Handle()->raise();
    // Focus moves into the editor only when the grid has it, so moving never pulls the focus from
    // another control.
    if (grid_ && grid_->Focused()) edit_->setFocus(Qt::OtherFocusReason);
}

void TInplaceEdit::HideEditor() {
    if (!Visible()) return;
    const bool hadFocus = edit_->hasFocus();
    // The grid takes the focus before the editor goes, so that it never falls to the form.
    if (hadFocus && grid_) grid_->Handle()->setFocus(Qt::OtherFocusReason);
    SetVisible(false);
}

void TInplaceEdit::Resize() {
    TWinControl::Resize();
    edit_->setGeometry(0, 0, Width(), Height());
}

void TInplaceEdit::PostCharacter(QChar Key) {
    Word key = 0;
    // Key 0 skips KeyDown and the line edit's own typing path. The character goes through KeyPress
    // and, if it survives, is inserted by FilterKey.
    FilterKey(key, TShiftState(), QString(Key));
}

void TInplaceEdit::TextEdited() {
    if (!settingText_) modified_ = true;
}

bool TInplaceEdit::EditCanModify() {
    return grid_ && grid_->CanEditModify();
}

void TInplaceEdit::SendToGrid(Word& Key, TShiftState Shift) {
    if (grid_) grid_->KeyDown(Key, Shift);
    // Zeroing the key tells FilterKey that the grid has taken it, so the line edit never sees it.
    Key = 0;
}

void TInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
    if (!grid_) return;
    const bool forward = grid_->Options().Contains(goAlwaysShowEditor);
    const bool ctrl = Shift.Contains(ssCtrl);
    const int length = static_cast<int>(edit_->text().size());
    const int selStart = SelStart();
    const int selEnd = selStart + SelLength();
    // The caret at the start (or all selected), or at the end.
    const bool leftSide = selStart == 0 && (selEnd == 0 || selEnd == length);
    // For the text "abc", a caret at 3 with no selection gives rightSide only. All three
    // characters selected gives both sides, so either arrow can leave the cell.
    const bool rightSide = (selStart == 0 || selEnd == selStart) && selEnd == length;
    auto gridEvent = [&] { Fire(grid_->OnKeyDown, grid_, Key, Shift); };
    switch (Key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_ESCAPE:
        SendToGrid(Key, Shift);
        break;
    case VK_INSERT:
        // Plain Insert goes to the grid. Shift+Insert pastes, so it is dropped when the cell
        // cannot be modified.
        if (Shift.Empty())
            SendToGrid(Key, Shift);
        else if (Shift == TShiftState{ssShift} && !EditCanModify())
            Key = 0;
        break;
    case VK_LEFT:
    case VK_HOME:
        // Horizontal keys leave the cell only with goAlwaysShowEditor and either Ctrl or the caret
        // already at that edge; otherwise they move the caret.
        if ((ctrl || leftSide) && forward) SendToGrid(Key, Shift);
        break;
    case VK_RIGHT:
    case VK_END:
        if ((ctrl || rightSide) && forward) SendToGrid(Key, Shift);
        break;
    case VK_DELETE:
        if (!EditCanModify()) Key = 0;
        break;
    case VK_TAB:
        if (!Shift.Contains(ssAlt)) SendToGrid(Key, Shift);
        break;
    case VK_F2:
        // The grid's OnKeyDown may take F2 by changing it. If it does not, F2 drops the selection
        // and puts the caret at the end, and the early return keeps the event from firing twice.
        gridEvent();
        if (Key == VK_F2) {
            Deselect();
            Key = 0;
        }
        return;
    default:
        break;
    }
    // A key still set here, such as one the editor moves the caret with, is also reported to the
    // grid's OnKeyDown.
    if (Key != 0) gridEvent();
}

void TInplaceEdit::KeyPress(QChar& Key) {
    if (!grid_) return;
    grid_->KeyPress(Key);
    const ushort code = Key.unicode();
    // A printable character that the grid's cell will not accept is cleared with a beep, after the
    // grid's own KeyPress has had the chance to change it.
    if (code >= 32 && !grid_->CanEditAcceptKey(Key)) {
        Key = QChar();
        MessageBeep(0);
    }
    switch (Key.unicode()) {
    case 9:
    case 27:
        Key = QChar();
        break;
    case 13:
        // Enter toggles between selecting all the text and putting the caret at the end.
        if (edit_->selectedText().size() == edit_->text().size() && edit_->hasSelectedText())
            Deselect();
        else
            SelectAll();
        Key = QChar();
        break;
    case 8:
    case 22: // Ctrl+V
    case 24: // Ctrl+X
        if (!EditCanModify()) Key = QChar();
        break;
    default:
        if (Key.unicode() >= 32 && !EditCanModify()) Key = QChar();
        break;
    }
}

void TInplaceEdit::KeyUp(Word& Key, TShiftState Shift) {
    if (grid_) grid_->KeyUp(Key, Shift);
}

// Returns true when the key is used up here and false to let the line edit handle it. Delete and
// Shift+Insert that survive KeyDown go to the line edit without passing through KeyPress.
bool TInplaceEdit::FilterKey(Word Key, TShiftState Shift, const QString& Text) {
    if (Key != 0) {
        NoteKeyState(Key, true);
        Word key = Key;
        KeyDown(key, Shift);
        if (key == 0) return true;
        if (key == VK_DELETE || (key == VK_INSERT && Shift.Contains(ssShift))) return false;
    }
    bool passOn = Text.isEmpty();
    QString typed;
    for (QChar ch : Text) {
        QChar c = ch;
        KeyPress(c);
        if (c.isNull()) continue;
        // A single character from a real key that KeyPress left unchanged is typed by the line
        // edit itself. A changed one, say 'a' turned into 'A', is collected and inserted below,
        // and a cleared one is swallowed.
        if (c == ch && Text.size() == 1 && Key != 0) {
            passOn = true; // the line edit types it (or runs Backspace, Ctrl+V, ...) itself
            continue;
        }
        typed += c;
    }
    if (passOn) return false;
    for (QChar c : typed) {
        if (c == QChar(8))
            edit_->backspace();
        else if (c.unicode() >= 32)
            edit_->insert(QString(c));
        else
            continue;
        modified_ = true;
    }
    return true;
}
