// TwwDBGrid: the data grid component the main window stores. It adds to TwwCustomDBGrid the
// published surface with its defaults, the frozen data columns (FixedCols) and the settings
// persistence attributes (TwwIniAttributes).
#pragma once

#include "grid/wwdbigrd.h"
#include "platform/object.h"

#include <QString>
#include <memory>

class TwwDBGrid;

// Where and whether a grid keeps its column layout between runs.
class TwwIniAttributes : public TPersistent {
    RAVELDA_CLASS(TwwIniAttributes, TPersistent)
public:
    explicit TwwIniAttributes(TwwDBGrid* Owner = nullptr);
    ~TwwIniAttributes() override;
    void Assign(const TPersistent* Source) override;
    using TPersistent::Assign;

    // The stored file name (FileName() is the effective one).
    const QString& StoredFileName() const { return fileName_; }
    QString FileName() const;
    void SetFileName(const QString& Value);
    const QString& StoredSectionName() const { return sectionName_; }
    QString SectionName() const;
    void SetSectionName(const QString& Value);
    const QString& Delimiter() const { return delimiter_; }
    void SetDelimiter(const QString& Value);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value) { enabled_ = Value; }
    bool SaveToRegistry() const { return saveToRegistry_; }
    void SetSaveToRegistry(bool Value) { saveToRegistry_ = Value; }
    bool CheckNewFields() const { return checkNewFields_; }
    void SetCheckNewFields(bool Value) { checkNewFields_ = Value; }
    const QString& FormName() const { return formName_; }
    void SetFormName(const QString& Value) { formName_ = Value; }
    TwwDBGrid* Grid() const { return grid_; }

private:
    TwwDBGrid* grid_;
    QString formName_;
    QString fileName_;
    QString sectionName_;
    QString delimiter_;
    bool enabled_ = false;
    bool saveToRegistry_ = false;
    bool checkNewFields_ = false;
};

class TwwDBGrid : public TwwCustomDBGrid {
    RAVELDA_CLASS(TwwDBGrid, TwwCustomDBGrid)
public:
    explicit TwwDBGrid(TComponent* AOwner);
    ~TwwDBGrid() override;

    // Frozen data columns (after the indicator). At design time a value that leaves no
    // scrollable column, or a negative one, is refused with "Invalid value for FixedCols"; at run
    // time an out-of-range value is kept but not applied.
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int Value);
    TwwIniAttributes* IniAttributes() const { return iniAttributes_.get(); }
    void SetIniAttributes(const TwwIniAttributes* Value) { iniAttributes_->Assign(Value); }

    void Loaded() override;

protected:
    // Once the link is active: the dataset's per-field lists lose lines naming missing fields,
    // and a Selected list is applied to the fields (when no field is calculated).
    void ActivationStep() override;
    void ApplyFrozenColumns() override;
    int FrozenDataCols() const override;
    void CellChangedStep() override;
    void BeforePaintStep() override;
    bool RowCheckWanted() const override;

private:
    bool FrozenApplies() const;

    std::unique_ptr<TwwIniAttributes> iniAttributes_;
    int fixedCols_ = 0;
    bool activating_ = false;
};
