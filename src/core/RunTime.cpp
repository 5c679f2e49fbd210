#include "RunTime.h"

namespace kwr {

QString vServer;
QString vDatabase;
QString vEmitent;
QString vPassword;
QString vPort;
QVariant vEuPunctLucru;
bool vSaveTranslations = false;
QString vFilterMark;
QString vEmitentIp;
QString vAnafUrl;
bool vCanEditPartener = false;
bool vCanEditTipOpRezervare = false;
bool vShowCreditLimit = false;
QDate vDataIncep;

TGlobalSettings vGlobalSettings;
QString vReportHost;
QString vReportScheme;

TdmKWR* dmKWR = nullptr;

}  // namespace kwr
