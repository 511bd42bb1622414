/*
 * Registers the common classes first, then the dataset, table, data source and field classes
 * listed here, in one RegisterClasses call, with the platform's class registration.
 */
#include "data/register.h"

#include "common/register.h"
#include "data/datasource.h"
#include "data/fields.h"
#include "data/table.h"
#include "data/wwdatsrc.h"
#include "data/wwtable.h"
#include "platform/classes.h"

void RegisterDataClasses() {
    RegisterCommonClasses();
    RegisterClasses<TDataSet, TTable, TwwTable, TDataSource, TwwDataSource, TField, TStringField,
                    TNumericField, TIntegerField, TSmallintField, TWordField, TAutoIncField,
                    TFloatField, TCurrencyField, TBCDField, TBooleanField, TDateTimeField,
                    TDateField, TTimeField, TBytesField, TBlobField, TMemoField, TGraphicField>();
}
