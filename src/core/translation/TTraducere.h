#pragma once

#include <QString>

class QWidget;

namespace kwr {

// Caption translation: the captions of a window are looked up in
// den_frm_lang by the user's language (vGlobalSettings.userLang) and their
// lower-case, trimmed designed text, and replaced by the translation found.
//
// What a plain Qt widget tree offers, in the order tested:
//   push and tool buttons (QAbstractButton other than check and radio buttons),
//   grid column headers (the horizontal header of a QTableView/QTreeView:
//   the captions of a DatasetModel underneath any proxies, else the model's
//   header data: a data grid's header sets its column definition's caption),
//   labels (QLabel with text),
//   group boxes (QGroupBox title),
//   check boxes (QCheckBox),
//   tab pages (QTabWidget tab texts).
// The window's own title and radio buttons are not translated, nor a widget
// whose property "kwrTranslate" is false (a radio group's box).
//
// Every caption is translated from the text it had before the first
// translation (kept in the widget's dynamic properties), so translating a
// window again on each activation never chains translations; a caption
// that the program changed since it was translated counts as a new original.
class TTraducere {
public:
    // Translates the captions of lclForma in place; nothing for a null
    // window or an empty userLang. With vSaveTranslations, a caption without
    // a translation is added to den_frm_lang with itself as translation.
    // Database errors are raised to the caller.
    void Traducere(QWidget* lclForma);
};

// The one instance, created by the first caller.
extern TTraducere* vTraducere;

// What every translated window does (on activation; the export dialog at
// creation): create vTraducere when missing, then translate the window when
// userLang is set.
void translateWindow(QWidget* window);

}  // namespace kwr
