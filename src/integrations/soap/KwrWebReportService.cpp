#include "KwrWebReportService.h"

#include "data/Settings.h"

namespace kwr::integrations {

namespace {

auto text = [](const QString& n, const QString& v) { return SoapNode::string(n, v); };
auto stamp = [](const QString& n, const QDateTime& v) { return SoapNode::dateTime(n, v); };

}  // namespace

SoapNode accessClass::toNode(const QString& name) const
{
    SoapNode n = SoapNode::complex(name, QStringLiteral("accessClass"));
    n.optional("dataBase", dataBase, text)
        .optional("fileType", fileType, text)
        .optional("password", password, text)
        .optional("reportName", reportName, text)
        .optional("user", user, text);
    return n;
}

SoapNode parametersClass::toNode(const QString& name) const
{
    SoapNode n = SoapNode::complex(name, QStringLiteral("parametersClass"));
    n.optional("dataDoc", dataDoc, stamp)
        .optional("marcheazaListare", marcheazaListare, SoapNode::boolean)
        .optional("nrDoc", nrDoc, text)
        .optional("tipDoc", tipDoc, text);
    return n;
}

SoapNode parametersClassListaDocCuData::toNode(const QString& name) const
{
    SoapNode n = SoapNode::complex(name, QStringLiteral("parametersClassListaDocCuData"));
    n.optional("dataList", dataList, stamp).optional("numeLista", numeLista, text).optional("partener", partener, text);
    return n;
}

SoapNode paramDataList::toNode(const QString& name) const
{
    SoapNode n = SoapNode::complex(name, QStringLiteral("paramDataList"));
    n.optional("cursRaportare", cursRaportare, SoapNode::number)
        .optional("dataIncep", dataIncep, stamp)
        .optional("dataIncepBal", dataIncepBal, stamp)
        .optional("dataIncepFin", dataIncepFin, stamp)
        .optional("dataSf", dataSf, stamp)
        .optional("dataSfBal", dataSfBal, stamp)
        .optional("dataSfFin", dataSfFin, stamp)
        .optional("monedaRaportare", monedaRaportare, text)
        .optional("titluRaport", titluRaport, text)
        .optional("whereClause", whereClause, text);
    return n;
}

SoapBinding KwrWebReport::binding()
{
    return SoapBinding::literal(Settings::instance().value("report/namespace"), KwrWebReportService::faultTypes());
}

QByteArray KwrWebReport::bytes(const QString& operation, const std::vector<SoapNode>& params)
{
    const SoapNode reply = rio_.call(binding(), operation, params, call_);
    const SoapNode* r = SoapClient::result(reply, QStringLiteral("return"));
    return r ? r->base64() : QByteArray();
}

QByteArray KwrWebReport::printDocFaraTip(const accessClass& a, const parametersClass& p)
{
    return bytes("printDocFaraTip", {a.toNode("accessPoint"), p.toNode("parametersClass")});
}

QByteArray KwrWebReport::printConfInstPlata(const accessClass& a, const parametersClassListaDocCuData& p)
{
    return bytes("printConfInstPlata", {a.toNode("accessPoint"), p.toNode("paramsCall")});
}

QByteArray KwrWebReport::printDoc(const accessClass& a, const parametersClass& p)
{
    return bytes("printDoc", {a.toNode("accessPoint"), p.toNode("paramsCall")});
}

QByteArray KwrWebReport::printFoaieParcurs(const accessClass& a, const parametersClass& p)
{
    return bytes("printFoaieParcurs", {a.toNode("accessPoint"), p.toNode("parametersClass")});
}

QByteArray KwrWebReport::printRaportUnParam(const accessClass& a, const parametersClass& p)
{
    return bytes("printRaportUnParam", {a.toNode("accessPoint"), p.toNode("parametersClass")});
}

QByteArray KwrWebReport::printRaportDoiParam(const accessClass& a, const QString& pTitluRaport, const QString& pWhere)
{
    return bytes("printRaportDoiParam",
                 {a.toNode("accessPoint"), SoapNode::string("pTitluRaport", pTitluRaport),
                  SoapNode::string("pWhere", pWhere)});
}

QByteArray KwrWebReport::printRaportDataList(const accessClass& a, const paramDataList& p)
{
    return bytes("printRaportDataList", {a.toNode("accessPoint"), p.toNode("paramDataList")});
}

QByteArray KwrWebReport::printRaportDataListOLD(const accessClass& a, const paramDataList& p)
{
    return bytes("printRaportDataListOLD", {a.toNode("accessPoint"), p.toNode("paramDataList")});
}

QByteArray KwrWebReport::printSalRaportFaraParam(const accessClass& a)
{
    return bytes("printSalRaportFaraParam", {a.toNode("accessPoint")});
}

QString KwrWebReport::version()
{
    const SoapNode reply = rio_.call(binding(), QStringLiteral("version"), {}, call_);
    const SoapNode* r = SoapClient::result(reply, QStringLiteral("return"));
    return r ? r->text : QString();
}

}  // namespace kwr::integrations
