#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// Process-wide run-time values: written at start-up (or by the few places
// named beside each), read all over the console.
namespace kwr {

class TdmKWR;

// The data module's values.
extern QString vServer;     // command-line value 1
extern QString vDatabase;   // value 2
extern QString vEmitent;    // value 3: the application user code
extern QString vPassword;   // value 4: passed on to the report service only
extern QString vPort;       // value 5
extern QVariant vEuPunctLucru;  // the user's work point, or null
extern bool vSaveTranslations;  // cleared whenever conKWR connects
extern QString vFilterMark;     // set by the report-filter builders
extern QString vEmitentIp;      // nothing sets it
extern QString vAnafUrl;
extern bool vCanEditPartener;
extern bool vCanEditTipOpRezervare;
extern bool vShowCreditLimit;
extern QDate vDataIncep;

// The global unit's values.
struct TGlobalSettings {
    QString userLang;  // at most 15 characters; set by the menu window
};
extern TGlobalSettings vGlobalSettings;
extern QString vReportHost;
extern QString vReportScheme;

// The data module instance.
extern TdmKWR* dmKWR;

}  // namespace kwr
