// TCustomGrid's editor machinery: editor mode, showing the in-place editor over the current cell,
// filling it, and handing its text back when it hides.
#include "platform/grids.h"

#include <QScopeGuard>

bool TCustomGrid::CanEditShow() {
    const bool editing = options_.Contains(goEditing) && !options_.Contains(goRowSelect);
    return editing && editorMode_ && !IsDesigning() &&
           (options_.Contains(goAlwaysShowEditor) || IsActiveControl());
}

TInplaceEdit* TCustomGrid::CreateEditor() {
    return new TInplaceEdit(this);
}

// False hides the editor, handing its text back to the grid; true shows it and then clears the
// selection that the fill made, so typing does not replace the whole text.
void TCustomGrid::SetEditorMode(bool Value) {
    if (!Value) {
        HideEditor();
        return;
    }
    ShowEditor();
    if (inplaceEdit_) inplaceEdit_->Deselect();
}

void TCustomGrid::ShowEditor() {
    editorMode_ = true;
    UpdateEdit();
}

void TCustomGrid::HideEditor() {
    editorMode_ = false;
    HideEdit();
}

// The character reaches the editor only when it is visible after ShowEditor; when CanEditShow
// refused, the character is dropped.
void TCustomGrid::ShowEditorChar(QChar Ch) {
    ShowEditor();
    if (inplaceEdit_ && inplaceEdit_->EditorVisible()) inplaceEdit_->PostCharacter(Ch);
}

void TCustomGrid::CharMessage(QChar& Key) {
    // Backspace (code 8) or any character from 32 up opens the editor with it; other control
    // characters go to the base handling.
    if (options_.Contains(goEditing) && (Key == QChar(8) || Key.unicode() >= 32)) {
        ShowEditorChar(Key);
        return;
    }
    TCustomControl::CharMessage(Key);
}

// The editor is created on first use; it is refilled only when the current cell differs from the
// cell it was filled for, so an unchanged cell keeps its edited text.
void TCustomGrid::UpdateEdit() {
    if (!CanEditShow()) return;
    auto fill = [this] {
        inplaceCol_ = current_.X;
        inplaceRow_ = current_.Y;
        inplaceEdit_->UpdateContents();
        canEditModify_ = true;
        inplaceEdit_->SelectAll();
    };
    if (!inplaceEdit_) {
        inplaceEdit_ = CreateEditor();
        inplaceEdit_->SetGrid(this);
        inplaceEdit_->SetParent(this);
        fill();
    } else if (current_.X != inplaceCol_ || current_.Y != inplaceRow_) {
        // The old cell's text goes back through SetEditText before fill overwrites inplaceCol_ and
        // inplaceRow_.
        HideEdit();
        fill();
    }
    if (CanEditShow()) inplaceEdit_->Move(CellRect(current_.X, current_.Y));
}

void TCustomGrid::UpdateText() {
    // The text goes to the cell the editor was filled for, which need not be the current cell; -1
    // means it holds no cell.
    if (inplaceEdit_ && inplaceCol_ != -1 && inplaceRow_ != -1)
        SetEditText(inplaceCol_, inplaceRow_, inplaceEdit_->Text());
}

void TCustomGrid::HideEdit() {
    if (!inplaceEdit_ || !inplaceEdit_->EditorVisible()) return;
    // The editor hides even when the grid refuses its text.
    const auto forget = qScopeGuard([this] {
        inplaceCol_ = -1;
        inplaceRow_ = -1;
        inplaceEdit_->HideEditor();
    });
    UpdateText();
}

// Forgetting the cell makes UpdateEdit refill from GetEditText even when the current cell has not
// changed.
void TCustomGrid::InvalidateEditor() {
    inplaceCol_ = -1;
    inplaceRow_ = -1;
    UpdateEdit();
}
