#include "IntegrationSettings.h"

#include "data/Settings.h"

namespace kwr::integrations {

void declareSettings()
{
    Settings::declare({"report/scheme", "https",
                       "Scheme of the report service's address (https or http)"});
    Settings::declare({"report/timeout_ms", "60000",
                       "Time-out of the report service's calls that set none of their own (ms)"});
    Settings::declare({"report/namespace", "urn:KwrWebReportService",
                       "Target namespace of the report service"});
    Settings::declare({"report/invoice_folder", "",
                       "Folder of the named invoice PDFs (C:\\ExpFacturi\\ on Windows); empty: ExpFacturi "
                       "under paths/data_folder"});
    Settings::declare({"report/spooler", "lp", "Print spooler that the \"print\" verb hands PDF files to"});
    Settings::declare({"contab_formulare/url",
                       "http://127.0.0.1:8080/KwrContabFormulare/KwrContabFormulareWebService?wsdl",
                       "Address of the accounting-forms service"});
    Settings::declare({"contab_formulare/namespace", "urn:KwrContabFormulareWebService",
                       "Target namespace of the accounting-forms service"});
    Settings::declare({"r38/namespace", "http://schemas.xmlsoap.org/wsdl/",
                       "Target namespace (and SOAP action prefix) of the R38/R39 service"});
    Settings::declare({"couriers/timeout_ms", "60000", "Time-out of each call to a courier's service (ms)"});
    Settings::declare({"fancourier/login_url", "https://api.fancourier.ro/login",
                       "Log-in address of the Fan Courier REST API"});
    Settings::declare({"dsv/sftp_port", "10023", "Port of DSV's SFTP server"});
    Settings::declare({"dsv/remote_root", "",
                       "Folder on DSV's SFTP server that holds inbox, outbox and outbox_archive; empty: the "
                       "server's root"});
    Settings::declare({"memex/namespace", "http://tempuri.org/",
                       "Target namespace (and SOAP action prefix) of Memex's shipping service"});
    Settings::declare({"pos/url", "", "Address of the point-of-sale vendor's ERP export service"});
    Settings::declare({"pos/namespace", "http://tempuri.org/",
                       "Target namespace (and SOAP action prefix) of the point-of-sale vendor's service"});
}

}  // namespace kwr::integrations
