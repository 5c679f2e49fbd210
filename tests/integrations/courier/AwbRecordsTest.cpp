#include "CourierFixture.h"

namespace kwr::test {

class AwbRecords : public CourierSuite<AwbRecords> {
public:
    static constexpr const char* kTag = "awb_records";
};

// A shipment and its parcels land together or not at all; a failure names
// the waybill the courier already made. Values go in as given.
TEST_F(AwbRecords, ShipmentAndParcelsGoInOneTransaction)
{
    integrations::AwbRecord row{"S'1", "DPD", QDate(2026, 3, 2), "AVZ", "O'Brien", QDate(2026, 3, 3),
                                "trimitere", QStringLiteral("colet"), "Vanzari"};
    proc->inregistreazaAwb(row, {"P1", "P2"});
    EXPECT_EQ(awbRows(), QStringList({"S'1|DPD|trimitere|colet"}));
    EXPECT_EQ(parcelRows(), QStringList({"S'1|P1", "S'1|P2"}));
    EXPECT_EQ(check->scalar("select nr_doc || ' ' || data_doc || ' ' || data_awb from awb").toString(),
              "O'Brien 2026-03-02 2026-03-03");

    // a pickup leaves tip_awb unset
    proc->inregistreazaAwb({"R9", "DPD", QDate(2026, 3, 2), "AVZ", "1", {}, "aducere", std::nullopt, "Vanzari"});
    EXPECT_EQ(awbRows(), QStringList({"R9|DPD|aducere|<null>", "S'1|DPD|trimitere|colet"}));

    // a parcel that cannot be written takes its shipment with it
    row.awb = "S2";
    try {
        proc->inregistreazaAwb(row, {"P1", "P1"});
        ADD_FAILURE() << "a repeated parcel went in";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith("AWB-ul S2 a fost creat la DPD")) << e.message().toStdString();
    }
    EXPECT_EQ(awbRows().size(), 2);
    EXPECT_EQ(parcelRows(), QStringList({"S'1|P1", "S'1|P2"}));
}

}  // namespace kwr::test
