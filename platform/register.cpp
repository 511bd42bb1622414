/*
 * Puts the platform's graphics classes and controls into the class registry in one RegisterClasses
 * call, so that stored descriptions can name any of them by class.
 */
#include "platform/register.h"

#include "platform/bitbtn.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/classes.h"
#include "platform/font.h"
#include "platform/form.h"
#include "platform/graphiccontrol.h"
#include "platform/imagelist.h"
#include "platform/panel.h"

void RegisterPlatformClasses() {
    RegisterClasses<TFont, TBrush, TPen, TCanvas, TBitmap, TImageList, TControl, TWinControl,
                    TGraphicControl, TCustomControl, TCustomPanel, TPanel, TCustomForm, TForm,
                    TBitBtn>();
}
