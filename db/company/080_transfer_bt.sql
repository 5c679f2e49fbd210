-- Units of measure, warehouses, articles and the stock documents that the
-- transfer-document export reads and the import writes. The tables made
-- earlier (warehouses, articles, documents) are only completed with the
-- columns the transfers use.

SET client_min_messages = warning;

CREATE TABLE IF NOT EXISTS um (
    um           varchar(4) PRIMARY KEY,
    den_um       varchar(50),
    data_export  timestamp,
    data_import  timestamp
);

ALTER TABLE magazie ADD COLUMN IF NOT EXISTS eu_punct_lucru varchar(50);
ALTER TABLE magazie ADD COLUMN IF NOT EXISTS data_export timestamp;
ALTER TABLE magazie ADD COLUMN IF NOT EXISTS data_import timestamp;
CREATE INDEX IF NOT EXISTS magazie_eu_punct_lucru_ix ON magazie (eu_punct_lucru);

ALTER TABLE articol ADD COLUMN IF NOT EXISTS cod_art varchar(20);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS proc_tva numeric(5,2);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS da_nu_stocabil boolean;
ALTER TABLE articol ADD COLUMN IF NOT EXISTS um varchar(4);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS data_export timestamp;
ALTER TABLE articol ADD COLUMN IF NOT EXISTS data_import timestamp;

ALTER TABLE doc ADD COLUMN IF NOT EXISTS magazie_sursa varchar(5);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS magazie_dest varchar(5);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS conts_doc varchar(7);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS conta_doc varchar(25);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS emitent varchar(100);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS eu_punct_lucru varchar(50);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS val_mon double precision;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_stoc timestamp;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_export timestamp;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_import timestamp;
CREATE INDEX IF NOT EXISTS doc_tip_doc_data_doc_ix ON doc (tip_doc, data_doc);

ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS articol varchar(80);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS conts varchar(7);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS conta varchar(25);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS um varchar(4);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS pret numeric(18,4);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS cant numeric(18,4);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS data_export timestamp;
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS data_import timestamp;

-- Stock allocations: which entry line (…_i) supplied an exit line (…_e).
ALTER TABLE doc_poz_stoc ADD COLUMN IF NOT EXISTS cant numeric(18,4);
ALTER TABLE doc_poz_stoc ADD COLUMN IF NOT EXISTS data_export timestamp;
ALTER TABLE doc_poz_stoc ADD COLUMN IF NOT EXISTS data_import timestamp;
