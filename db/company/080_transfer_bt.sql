-- Units of measure, warehouses, articles and the stock documents that the
-- transfer-document export reads and the import writes. Tables that other
-- parts of the schema may already have created are only completed with the
-- columns the transfers use.

SET client_min_messages = warning;

CREATE TABLE IF NOT EXISTS um (
    um           varchar(4) PRIMARY KEY,
    den_um       varchar(50),
    data_export  timestamp,
    data_import  timestamp
);
ALTER TABLE um ADD COLUMN IF NOT EXISTS den_um varchar(50);
ALTER TABLE um ADD COLUMN IF NOT EXISTS data_export timestamp;
ALTER TABLE um ADD COLUMN IF NOT EXISTS data_import timestamp;

CREATE TABLE IF NOT EXISTS magazie (
    magazie                  varchar(5) PRIMARY KEY,
    den_magazie              varchar(50),
    eu_punct_lucru           varchar(50),
    gestionar                varchar(100),
    localit                  varchar(30),
    adresa                   varchar(50),
    tip_mag                  varchar(15),
    jurnal                   varchar(10),
    data_blocare             date,
    aq                       boolean,
    operator_blocare         varchar(100),
    data_actiune             timestamp,
    da_nu_pos                boolean DEFAULT false,
    da_nu_modif_pret_pos     boolean DEFAULT false,
    da_nu_cod_bare           boolean DEFAULT false,
    magazie_sup              varchar(5),
    data_licitatie           date,
    da_nu_magazie_rezervare  boolean NOT NULL DEFAULT false,
    discontinued             boolean DEFAULT false,
    data_export              timestamp,
    data_import              timestamp
);
ALTER TABLE magazie ADD COLUMN IF NOT EXISTS eu_punct_lucru varchar(50);
ALTER TABLE magazie ADD COLUMN IF NOT EXISTS data_export timestamp;
ALTER TABLE magazie ADD COLUMN IF NOT EXISTS data_import timestamp;
CREATE INDEX IF NOT EXISTS magazie_eu_punct_lucru_ix ON magazie (eu_punct_lucru);

CREATE TABLE IF NOT EXISTS articol (
    articol         varchar(80) PRIMARY KEY,
    cod_art         varchar(20),
    um              varchar(4),
    proc_tva        numeric(5,2),
    da_nu_stocabil  boolean DEFAULT true,
    data_export     timestamp,
    data_import     timestamp
);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS cod_art varchar(20);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS proc_tva numeric(5,2);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS da_nu_stocabil boolean;
ALTER TABLE articol ADD COLUMN IF NOT EXISTS um varchar(4);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS data_export timestamp;
ALTER TABLE articol ADD COLUMN IF NOT EXISTS data_import timestamp;

CREATE TABLE IF NOT EXISTS doc (
    data_doc        date        NOT NULL,
    tip_doc         varchar(7)  NOT NULL,
    nr_doc          varchar(15) NOT NULL,
    magazie_sursa   varchar(5),
    magazie_dest    varchar(5),
    conts_doc       varchar(7),
    conta_doc       varchar(25),
    emitent         varchar(100),
    eu_punct_lucru  varchar(50),
    val_mon         double precision,
    data_stoc       timestamp,
    data_export     timestamp,
    data_import     timestamp,
    PRIMARY KEY (data_doc, tip_doc, nr_doc)
);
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

CREATE TABLE IF NOT EXISTS doc_poz (
    data_doc     date        NOT NULL,
    tip_doc      varchar(7)  NOT NULL,
    nr_doc       varchar(15) NOT NULL,
    scv          integer     NOT NULL,
    articol      varchar(80),
    conts        varchar(7),
    conta        varchar(25),
    um           varchar(4),
    pret         numeric(18,4),
    cant         numeric(18,4),
    data_export  timestamp,
    data_import  timestamp,
    PRIMARY KEY (data_doc, tip_doc, nr_doc, scv)
);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS articol varchar(80);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS conts varchar(7);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS conta varchar(25);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS um varchar(4);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS pret numeric(18,4);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS cant numeric(18,4);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS data_export timestamp;
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS data_import timestamp;

-- Stock allocations: which entry line (…_i) supplied an exit line (…_e).
CREATE TABLE IF NOT EXISTS doc_poz_stoc (
    data_doc_e   date        NOT NULL,
    tip_doc_e    varchar(7)  NOT NULL,
    nr_doc_e     varchar(15) NOT NULL,
    scv_e        integer     NOT NULL,
    data_doc_i   date        NOT NULL,
    tip_doc_i    varchar(7)  NOT NULL,
    nr_doc_i     varchar(15) NOT NULL,
    scv_i        integer     NOT NULL,
    cant         numeric(18,4),
    data_export  timestamp,
    data_import  timestamp,
    PRIMARY KEY (data_doc_e, tip_doc_e, nr_doc_e, scv_e, data_doc_i, tip_doc_i, nr_doc_i, scv_i)
);
ALTER TABLE doc_poz_stoc ADD COLUMN IF NOT EXISTS cant numeric(18,4);
ALTER TABLE doc_poz_stoc ADD COLUMN IF NOT EXISTS data_export timestamp;
ALTER TABLE doc_poz_stoc ADD COLUMN IF NOT EXISTS data_import timestamp;
