#include "TestPaths.h"

#include "integrations/onrc/OnrcSoapService.h"
#include "integrations/soap/IntegrationService.h"

#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace kwr::test {

using namespace kwr::integrations;
namespace o = kwr::integrations::onrc;

namespace {

// Distinct values for every element, so a value read into the wrong member
// or written under the wrong name shows in the bytes.
struct Values {
    int n = 0;
    QString s() { return QStringLiteral("v%1 & <Ș>").arg(++n); }
    int i() { return ++n; }
    double d() { return ++n + 0.25; }
};

// ---- the trade registry's records, every element set ----

o::address address(Values& v)
{
    return {v.s(), v.s(), v.s(), v.s(), v.s(), v.s(), v.s()};
}
o::currencyValue money(Values& v) { return {v.s(), v.d()}; }
o::personBrief personBrief(Values& v) { return {v.s(), v.s(), v.s(), v.s()}; }
o::companyBrief companyBrief(Values& v, bool nested = true)
{
    o::companyBrief b{v.s(), v.s(), v.s(), v.s(), v.s(), v.s(), v.s(), v.s(), v.s(), v.s(), v.s(), {}, {}, {}};
    if (nested) {
        b.matchedCompany = std::make_shared<o::companyBrief>(companyBrief(v, false));
        b.matchedPerson = std::make_shared<o::personBrief>(personBrief(v));
    }
    b.matchedOldName = v.s();
    return b;
}
o::searchResults searchResults(Values& v)
{
    return {v.i(), v.i(), v.i(), v.i(), QList<o::companyBrief>{companyBrief(v), companyBrief(v, false)}};
}
o::companyActivity activity(Values& v) { return {v.s(), v.i()}; }
o::office office(Values& v) { return {v.s(), address(v), v.s(), v.s()}; }
o::annualBalanceReport balance(Values& v) { return {v.i(), money(v), v.i(), money(v)}; }
void fillPerson(o::person& p, Values& v)
{
    p.name_ = v.s();
    p.birthDate = v.s();
    p.birthPlace = address(v);
    p.citizenship = v.s();
    p.address_ = address(v);
}
o::person person(Values& v)
{
    o::person p;
    fillPerson(p, v);
    return p;
}
o::administratorPerson administratorPerson(Values& v)
{
    o::administratorPerson p;
    fillPerson(p, v);
    p.role = v.s();
    p.abilities = v.s();
    p.mandateInstatementDate = v.s();
    p.mandateExpirationDate = v.s();
    p.mandateDuration = v.i();
    return p;
}
o::associatePerson associatePerson(Values& v)
{
    o::associatePerson p;
    fillPerson(p, v);
    p.contributionToCapital = money(v);
    p.percentageShareInBenefitsAndLosses = v.d();
    p.numberOfShares = v.i();
    return p;
}
o::recomInfoItemPrice itemPrice(Values& v) { return {v.s(), v.i(), money(v), money(v)}; }
o::recomPrice price(Values& v)
{
    return {QList<o::recomInfoItemPrice>{itemPrice(v), itemPrice(v)}, money(v), money(v)};
}
o::associateGroup associateGroup(Values& v) { return {v.i(), money(v), v.d(), v.s(), 9000000000LL + v.i()}; }
// nested: the company lists hold companies of their own, one level deep
void fillCompany(o::company& c, Values& v, bool nested);
o::company company(Values& v, bool nested = true)
{
    o::company c;
    fillCompany(c, v, nested);
    return c;
}
o::associateCompany associateCompany(Values& v, bool nested = true)
{
    o::associateCompany c;
    fillCompany(c, v, nested);
    c.contributionToCapital = money(v);
    c.percentageShareInBenefitsAndLosses = v.d();
    return c;
}
o::administratorCompany administratorCompany(Values& v, bool nested = true)
{
    o::administratorCompany c;
    fillCompany(c, v, nested);
    c.representative = person(v);
    c.role = v.s();
    c.abilities = v.s();
    c.mandateInstatementDate = v.s();
    c.mandateExpirationDate = v.s();
    c.mandateDuration = v.i();
    return c;
}
void fillCompany(o::company& c, Values& v, bool nested)
{
    c.recomId = v.s();
    c.name_ = v.s();
    c.oldNames = QList<QString>{v.s(), v.s()};
    c.registeredOffice = office(v);
    c.address_ = address(v);
    c.legalForm = v.s();
    c.fiscalCode = v.s();
    c.registrationNumber = v.s();
    c.registrationDate = v.s();
    c.companyAge = v.s();
    c.status = v.s();
    c.warningSignals = v.s();
    c.primaryActivities = QList<o::companyActivity>{activity(v), activity(v)};
    c.secondaryActivities = QList<o::companyActivity>{activity(v)};
    c.dateOfLastUpdate = v.s();
    c.subscribedCapital = money(v);
    c.paidUpCapital = money(v);
    c.foreignCapitalRON = money(v);
    c.foreignCapitalUSD = money(v);
    c.numberOfSharesOrSocialParts = 9000000000LL + v.i();
    c.valueOfOneShareOrSocialPart = money(v);
    c.administratorPersonList = QList<o::administratorPerson>{administratorPerson(v)};
    c.associatePersonList = QList<o::associatePerson>{associatePerson(v), associatePerson(v)};
    c.associateGroupList = QList<o::associateGroup>{associateGroup(v)};
    c.secondaryOfficeList = QList<o::office>{office(v)};
    c.annualBalanceReportList = QList<o::annualBalanceReport>{balance(v), balance(v)};
    c.recomPrice_ = std::make_shared<o::recomPrice>(price(v));
    if (nested) {
        c.administratorCompanyList = std::vector<o::administratorCompany>{administratorCompany(v, false)};
        c.associateCompanyList = std::vector<o::associateCompany>{associateCompany(v, false)};
        c.branchList = std::vector<o::company>{company(v, false)};
    }
}

// ---- UrgentCurier's records, every element set ----

ShippingCost cost(Values& v) { return {v.d(), v.d(), v.d(), v.d(), v.d(), v.d(), v.d()}; }
Location location(Values& v)
{
    return {v.i(), v.s(), v.i(), v.s(), v.i(), v.s(), v.i(), v.s(), v.s(), v.s(), v.s(), v.s(), v.s()};
}
ParcelCode parcelCode(Values& v) { return {v.s(), quint8(v.i())}; }
Awb awb(Values& v)
{
    Awb w;
    w.Sender = location(v);
    w.Recipient = location(v);
    w.Parcels = v.i();
    w.Envelopes = v.i();
    w.TotalWeight = v.i();
    w.DeclaredValue = v.d();
    w.CashRepayment = v.d();
    w.BankRepayment = v.d();
    w.OtherRepayment = v.s();
    w.OpenPackage = true;
    w.PriceTableId = v.i();
    w.ShipmentPayer = v.i();
    w.SaturdayDelivery = true;
    w.Observations = v.s();
    w.PackageContent = v.s();
    w.CustomString = v.s();
    w.BarCode = v.s();
    w.ParcelCodes = QList<ParcelCode>{parcelCode(v), parcelCode(v)};
    w.ValidationDate = QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30), Qt::UTC);
    w.ShippingCost_ = cost(v);
    w.Status = v.s();
    return w;
}

// ---- writing and reading back ----

const QString kOp = QStringLiteral("op");

QByteArray written(const SoapBinding& b, const SoapNode& node) { return SoapClient::envelope(b, kOp, {node}); }

// The record's element as read back from an envelope.
SoapNode readBack(const SoapBinding& b, const QByteArray& xml, const QString& name)
{
    const SoapNode op = SoapClient::readReply(b, xml);
    const SoapNode* n = op.child(name);
    return n ? *n : SoapNode();
}

// Every child of the record replaced by a nil element of the same name.
QByteArray allNil(const SoapBinding& b, const SoapNode& full)
{
    SoapNode n = full;
    for (SoapNode& c : n.children) {
        c = SoapNode::string(c.name, QString());
        c.nil = true;
    }
    return written(b, n);
}

// One record type: its bytes when fully set and when unset, and what it
// writes after reading each back, or reading every element sent as nil.
struct Record {
    const char* name;
    const SoapBinding* binding;
    std::function<SoapNode(Values&)> full;  // written, every element set
    std::function<SoapNode()> unset;        // written, nothing set
    std::function<SoapNode(const SoapNode&)> reread;  // read into the type, written again
};

template <class T>
Record onrcRecord(const char* name, const SoapBinding& b, T (*make)(Values&))
{
    return {name, &b, [make, name](Values& v) { return make(v).toNode(QString::fromLatin1(name)); },
            [name] { return T().toNode(QString::fromLatin1(name)); },
            [name](const SoapNode& n) {
                T t;
                t.read(n);
                return t.toNode(QString::fromLatin1(name));
            }};
}

template <class T>
Record ucRecord(const char* name, const SoapBinding& b, T (*make)(Values&))
{
    return {name, &b, [make, name](Values& v) { return make(v).toNode(QString::fromLatin1(name)); },
            [name] { return T().toNode(QString::fromLatin1(name)); },
            [name](const SoapNode& n) { return T::fromNode(n).toNode(QString::fromLatin1(name)); }};
}

o::companyBrief companyBriefFull(Values& v) { return companyBrief(v); }
o::company companyFull(Values& v) { return company(v); }
o::associateCompany associateCompanyFull(Values& v) { return associateCompany(v); }
o::administratorCompany administratorCompanyFull(Values& v) { return administratorCompany(v); }

QMap<QString, QByteArray> goldenRecords()
{
    QFile f(QStringLiteral(KWR_SOURCE_DIR "/tests/integrations/soap/golden/records.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(f.fileName());
    QMap<QString, QByteArray> out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const int tab = line.indexOf('\t');
        if (tab > 0)
            out.insert(QString::fromUtf8(line.left(tab)), line.mid(tab + 1));
    }
    return out;
}

}  // namespace

// Each record type of the trade registry and of UrgentCurier: the bytes it
// writes fully set and unset, and after reading those back, or every
// element sent as nil, pinned; a fully set record reads back whole.
TEST(SoapRecords, WrittenBytesAndReadingBack)
{
    const SoapBinding onrcB = o::binding();
    const SoapBinding ucB = IntegrationServiceSoap::binding();
    const Record records[] = {
        onrcRecord("companyBrief", onrcB, companyBriefFull),
        onrcRecord("searchResults", onrcB, searchResults),
        onrcRecord("personBrief", onrcB, personBrief),
        onrcRecord("companyActivity", onrcB, activity),
        onrcRecord("address", onrcB, address),
        onrcRecord("office", onrcB, office),
        onrcRecord("currencyValue", onrcB, money),
        onrcRecord("annualBalanceReport", onrcB, balance),
        onrcRecord("person", onrcB, person),
        onrcRecord("administratorPerson", onrcB, administratorPerson),
        onrcRecord("associatePerson", onrcB, associatePerson),
        onrcRecord("recomInfoItemPrice", onrcB, itemPrice),
        onrcRecord("recomPrice", onrcB, price),
        onrcRecord("dataRequest", onrcB, +[](Values&) { return o::dataRequest{true, true}; }),
        onrcRecord("associateGroup", onrcB, associateGroup),
        onrcRecord("company", onrcB, companyFull),
        onrcRecord("associateCompany", onrcB, associateCompanyFull),
        onrcRecord("administratorCompany", onrcB, administratorCompanyFull),
        ucRecord("ShippingCost", ucB, cost),
        ucRecord("Location", ucB, location),
        ucRecord("ParcelCode", ucB, parcelCode),
        ucRecord("Awb", ucB, awb),
    };
    const QMap<QString, QByteArray> golden = goldenRecords();
    for (const Record& r : records) {
        SCOPED_TRACE(r.name);
        Values v;
        const SoapNode fullNode = r.full(v);
        const QByteArray full = written(*r.binding, fullNode);
        const QByteArray unset = written(*r.binding, r.unset());
        const QString name = QString::fromLatin1(r.name);
        const auto again = [&](const QByteArray& xml) {
            return written(*r.binding, r.reread(readBack(*r.binding, xml, name)));
        };
        const auto pinned = [&](const char* what) { return golden.value(name + ' ' + what).toStdString(); };
        const QByteArray unsetRead = again(unset), nilRead = again(allNil(*r.binding, fullNode));
        EXPECT_EQ(full.toStdString(), pinned("full"));
        EXPECT_EQ(unset.toStdString(), pinned("unset"));
        EXPECT_EQ(again(full).toStdString(), full.toStdString());
        EXPECT_EQ(unsetRead.toStdString(), pinned("unset read"));
        EXPECT_EQ(nilRead.toStdString(), pinned("nil read"));
    }
}

}  // namespace kwr::test
