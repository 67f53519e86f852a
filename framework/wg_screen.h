// Screens, the pages of the user interface.
#pragma once

#include "engine/core/kq_string.h"
#include "engine/core/kq_vector.h"
#include "engine/core/kq_xarraytemplate.h"
#include "framework/wg_alloc.h"
#include "framework/wg_widget.h"

// Carries the strings a screen is created from; each field has a counterpart of the same meaning
// in WGScreen.
struct WGScreenDesc {
    kq_string sName;
    kq_string sNextScreen;
    kq_string sPreviousScreen;
    kq_string sDisplaySoundName;
    kq_string sHideSoundName;
};

// Copying is deleted because the screen holds its widget list by raw pointer: a copy would share
// one list between two screens.
class WGScreen : public WGHeapObject {
public:
    kq_string m_sPreviousScreen;
    kq_string m_sNextScreen;
    kq_string m_sDisplaySoundName;
    kq_string m_sHideSoundName;
    kq_string m_sName;
    kq_xarraytemplate<WGWidget*>* m_pOwnedWidgets;
    // Kept as an int and returned unchanged by the base IsDisplayed(); that method is virtual, so
    // a derived screen may answer differently from this field.
    int m_iIsDisplayed;

    WGScreen();
    virtual ~WGScreen();
    WGScreen(const WGScreen&) = delete;
    WGScreen& operator=(const WGScreen&) = delete;

    virtual int Create(WGScreenDesc* desc);
    virtual int Render();
    virtual int Display();
    virtual int Hide();
    virtual int IsDisplayed() { return m_iIsDisplayed; }
    virtual void Update();
    virtual void DisplayAllWidgets(int visible);
    virtual void SetInitialPosition();
    virtual void SetInitialDimension();
    virtual WGWidget* GetWidgetByName(char* name);

    // Hands out the screen's own buffer, not a copy, so the pointer must not outlive the screen.
    char* GetName() { return m_sName.getstrbuffer(); }
    int AddWidget(WGWidget* widget);
    int RemoveWidget(WGWidget* widget);
    WGWidget* GetWidgetUnderPosition(kq_vector2d p);
    // 1 when `moving`, later in the list, goes in front of `earlier`: farther or as far.
    static int SortWidgetCallBack(WGWidget* earlier, WGWidget* moving);

private:
    void SortWidgets();
};
