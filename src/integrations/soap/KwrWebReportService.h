#pragma once

#include "data/net/SoapClient.h"

#include <QDateTime>
#include <optional>

// The suite's report service: document/literal, UTF-8, empty SOAP action.
// Every element of its types is optional: only what a caller sets is sent.
namespace kwr::integrations {

struct accessClass {
    std::optional<QString> dataBase, fileType, password, reportName, user;
    SoapNode toNode(const QString& name) const;
};

struct parametersClass {
    std::optional<QDateTime> dataDoc;
    std::optional<bool> marcheazaListare;
    std::optional<QString> nrDoc, tipDoc;
    SoapNode toNode(const QString& name) const;
};

struct parametersClassListaDocCuData {
    std::optional<QDateTime> dataList;
    std::optional<QString> numeLista, partener;
    SoapNode toNode(const QString& name) const;
};

struct paramDataList {
    std::optional<double> cursRaportare;
    std::optional<QDateTime> dataIncep, dataIncepBal, dataIncepFin, dataSf, dataSfBal, dataSfFin;
    std::optional<QString> monedaRaportare, titluRaport, whereClause;
    SoapNode toNode(const QString& name) const;
};

// The interface on a client for one call's address and time-outs; each
// print operation answers the PDF's bytes.
class KwrWebReport {
public:
    KwrWebReport(SoapClient& rio, SoapCall call) : rio_(rio), call_(std::move(call)) {}
    static SoapBinding binding();

    QByteArray printDocFaraTip(const accessClass& accessPoint, const parametersClass& parametersClass);
    QByteArray printConfInstPlata(const accessClass& accessPoint, const parametersClassListaDocCuData& paramsCall);
    QByteArray printDoc(const accessClass& accessPoint, const parametersClass& paramsCall);
    QByteArray printFoaieParcurs(const accessClass& accessPoint, const parametersClass& parametersClass);
    QByteArray printRaportUnParam(const accessClass& accessPoint, const parametersClass& parametersClass);
    QByteArray printRaportDoiParam(const accessClass& accessPoint, const QString& pTitluRaport, const QString& pWhere);
    QByteArray printRaportDataList(const accessClass& accessPoint, const paramDataList& paramDataList);
    QByteArray printRaportDataListOLD(const accessClass& accessPoint, const paramDataList& paramDataList);
    QByteArray printSalRaportFaraParam(const accessClass& accessPoint);
    QString version();

private:
    QByteArray bytes(const QString& operation, const std::vector<SoapNode>& params);
    SoapClient& rio_;
    SoapCall call_;
};

}  // namespace kwr::integrations
