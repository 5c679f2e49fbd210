-- Documents, their lines, stock allocations and the master data that work
-- points exchange through export folders. Every exchanged table carries
-- data_export (which export took the row: null or 1999-01-01 01:01:01 means
-- none yet) and data_import (which import brought it in: the undo key).

CREATE TABLE import_ordine_tabele (
    nume_tabela          varchar(63) PRIMARY KEY,
    scv                  integer     NOT NULL,
    -- true: a refused row fails the whole import; false: it is skipped
    da_nu_eroare_insert  boolean     NOT NULL DEFAULT false
);

CREATE TABLE localit (
    localit       varchar(30) PRIMARY KEY,
    judet         varchar(15),
    discontinued  boolean DEFAULT false,
    data_export   timestamp,
    data_import   timestamp
);

CREATE TABLE articol (
    articol                    varchar(200) PRIMARY KEY,
    cod_art                    varchar(20),
    proc_tva                   numeric(5,2),
    da_nu_stocabil             boolean DEFAULT true,
    cod_bare                   varchar(50),
    pret_vanz_lei              numeric(18,4),
    um                         varchar(10),
    producator                 varchar(100),
    cod_la_producator          varchar(50),
    grupa_articol              varchar(50),
    conts_cump                 varchar(7),
    conta_cump                 varchar(25),
    conts_chelt                varchar(7),
    conta_chelt                varchar(25),
    conts_venit                varchar(7),
    conta_venit                varchar(25),
    da_nu_discount             boolean DEFAULT false,
    da_nu_avans                boolean DEFAULT false,
    da_nu_operatie             boolean DEFAULT false,
    da_nu_produs_finit         boolean DEFAULT false,
    da_nu_component            boolean DEFAULT false,
    da_nu_semifabricat         boolean DEFAULT false,
    magazie_implicita_lansare  varchar(5),
    moneda                     varchar(3),
    pret_intrare_lei           numeric(18,4),
    pret_fara_adaos_lei        numeric(18,4),
    pret_intrare_mon           numeric(18,4),
    pret_vanz_mon              numeric(18,4),
    pret_fara_adaos_mon        numeric(18,4),
    emitent                    varchar(100),
    discontinued               boolean DEFAULT false,
    data_export                timestamp,
    data_import                timestamp
);

-- Document types. No data_import column here: the stock statements of the
-- import join this table and name data_import unqualified.
CREATE TABLE tip_doc (
    tip_doc       varchar(7) PRIMARY KEY,
    den_tip_doc   varchar(100),
    tip_doc_fel   varchar(15),
    stoc_intrare  boolean NOT NULL DEFAULT false,
    stoc_iesire   boolean NOT NULL DEFAULT false,
    incasare_b    boolean NOT NULL DEFAULT false,
    incasare_c    boolean NOT NULL DEFAULT false,
    plata_b       boolean NOT NULL DEFAULT false,
    plata_c       boolean NOT NULL DEFAULT false,
    discontinued  boolean DEFAULT false
);

CREATE TABLE doc (
    data_doc                 date        NOT NULL,
    tip_doc                  varchar(7)  NOT NULL,
    nr_doc                   varchar(15) NOT NULL,
    partener                 varchar(100),
    partener_punct_lucru     varchar(50),
    eu_punct_lucru           varchar(50),
    emitent                  varchar(100),
    operator                 varchar(100),
    magazie_sursa            varchar(5),
    magazie_dest             varchar(5),
    moneda                   varchar(3),
    curs                     numeric(18,4),
    val_mon                  double precision,
    val_mon_inc              double precision,
    val_mon_pl               double precision,
    data_scadenta            date,
    cont_banca               varchar(28),
    conts_doc                varchar(7),
    conta_doc                varchar(25),
    data_doc_baza            date,
    tip_doc_baza             varchar(7),
    nr_doc_baza              varchar(15),
    doc_id_ext               varchar(50),
    obs                      text,
    da_nu_scazut_total_stoc  boolean DEFAULT false,
    data_stoc                timestamp,
    data_listare             timestamp,
    data_crono               timestamp DEFAULT localtimestamp(0),
    data_export              timestamp,
    data_import              timestamp,
    CONSTRAINT doc_pkey PRIMARY KEY (data_doc, tip_doc, nr_doc),
    CONSTRAINT r_doc_doc__baza FOREIGN KEY (data_doc_baza, tip_doc_baza, nr_doc_baza)
        REFERENCES doc (data_doc, tip_doc, nr_doc) ON UPDATE NO ACTION ON DELETE NO ACTION
);
CREATE INDEX doc_data_export_ix ON doc (data_export);
CREATE INDEX doc_data_import_ix ON doc (data_import);

CREATE TABLE doc_poz (
    data_doc              date        NOT NULL,
    tip_doc               varchar(7)  NOT NULL,
    nr_doc                varchar(15) NOT NULL,
    scv                   integer     NOT NULL,
    articol               varchar(200),
    cant                  numeric(18,4),
    cant_sold             numeric(18,4),
    pret                  numeric(18,4),
    um                    varchar(10),
    conts                 varchar(7),
    conta                 varchar(25),
    conts_venit           varchar(7),
    conta_venit           varchar(25),
    com_int               varchar(25),
    loc                   varchar(25),
    lot                   varchar(20),
    activitate            varchar(50),
    obs                   text,
    ultima_modif_data     timestamp,
    ultima_modif_emitent  varchar(100),
    data_export           timestamp,
    data_import           timestamp,
    PRIMARY KEY (data_doc, tip_doc, nr_doc, scv)
);
CREATE INDEX doc_poz_data_import_ix ON doc_poz (data_import);

-- Links of receipts and payments (fin) to the commercial documents they settle.
CREATE TABLE doc_fin (
    data_doc_fin  date        NOT NULL,
    tip_doc_fin   varchar(7)  NOT NULL,
    nr_doc_fin    varchar(15) NOT NULL,
    data_doc_com  date        NOT NULL,
    tip_doc_com   varchar(7)  NOT NULL,
    nr_doc_com    varchar(15) NOT NULL,
    val_com       numeric(18,2),
    data_export   timestamp,
    data_import   timestamp,
    PRIMARY KEY (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com)
);

-- Stock allocations: which entry line (i) supplied an exit line (e).
CREATE TABLE doc_poz_stoc (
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

-- Receipt lines and the source-document lines they came from.
CREATE TABLE nir_poz_doc_sursa_poz (
    data_doc        date        NOT NULL,
    tip_doc         varchar(7)  NOT NULL,
    nr_doc          varchar(15) NOT NULL,
    scv             integer     NOT NULL,
    data_doc_sursa  date        NOT NULL,
    tip_doc_sursa   varchar(7)  NOT NULL,
    nr_doc_sursa    varchar(15) NOT NULL,
    scv_sursa       integer     NOT NULL,
    cant            numeric(18,4),
    data_export     timestamp,
    data_import     timestamp,
    PRIMARY KEY (data_doc, tip_doc, nr_doc, scv, data_doc_sursa, tip_doc_sursa, nr_doc_sursa, scv_sursa)
);

-- Who created a document and when.
CREATE TABLE doc_creare (
    data_doc     date        NOT NULL,
    tip_doc      varchar(7)  NOT NULL,
    nr_doc       varchar(15) NOT NULL,
    emitent      varchar(100),
    data_creare  timestamp DEFAULT localtimestamp(0),
    data_export  timestamp,
    data_import  timestamp,
    PRIMARY KEY (data_doc, tip_doc, nr_doc)
);
