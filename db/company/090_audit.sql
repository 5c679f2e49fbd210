-- Password policy of the log-in security ("Vantor Gate"), audit views and the
-- tables the user statistics count.

CREATE TABLE config_vantor (
    id                                  smallint PRIMARY KEY DEFAULT 1
                                        CONSTRAINT config_vantor_un_singur_rand CHECK (id = 1),
    parola_lungime_minima               integer,
    parola_nr_zile_valabilitate         integer,
    nr_parole_de_memorat                integer,
    nr_minute_pentru_login              integer,
    nr_max_login_esuat                  integer,
    nr_minute_blocare_login_esuat       integer,
    parola_nr_minim_caractere_ciudate   integer
);

-- Store-keepers' lock and unlock of documents.
CREATE TABLE actiuni_gestionar (
    id        serial PRIMARY KEY,
    cand      timestamp NOT NULL DEFAULT clock_timestamp(),
    cine      varchar(100),
    ce        varchar(50),
    data_doc  date,
    tip_doc   varchar(7),
    nr_doc    varchar(23),
    obs       text
);
CREATE INDEX actiuni_gestionar_cand_ix ON actiuni_gestionar (cand);

CREATE VIEW view_actiuni_doc_gestiuni AS
    SELECT cand, cine, ce, data_doc, tip_doc, nr_doc, obs FROM actiuni_gestionar;

-- Documents, their lines and types are shared with other parts of the
-- schema: create what is missing and add the columns read here.
ALTER TABLE tip_doc ADD COLUMN IF NOT EXISTS incasare_b boolean NOT NULL DEFAULT false;
ALTER TABLE tip_doc ADD COLUMN IF NOT EXISTS incasare_c boolean NOT NULL DEFAULT false;
ALTER TABLE tip_doc ADD COLUMN IF NOT EXISTS plata_b boolean NOT NULL DEFAULT false;
ALTER TABLE tip_doc ADD COLUMN IF NOT EXISTS plata_c boolean NOT NULL DEFAULT false;
ALTER TABLE tip_doc ADD COLUMN IF NOT EXISTS clasa varchar(50);

ALTER TABLE doc ADD COLUMN IF NOT EXISTS scv integer;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS partener varchar(100);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS emitent varchar(100);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_crono timestamp;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS reprezentind text;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS conts_doc varchar(7);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS conta_doc varchar(25);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS com_int varchar(12);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS loc varchar(25);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS activitate varchar(50);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS ultima_modif_data timestamp;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS ultima_modif_emitent varchar(100);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS procedura_import text;

ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS scv integer;
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS articol varchar(200);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS cant numeric(19,4);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS pret numeric(19,4);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS conts varchar(7);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS conta varchar(25);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS conts_venit varchar(7);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS conta_venit varchar(25);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS com_int varchar(12);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS loc varchar(25);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS lot varchar(20);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS activitate varchar(50);
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS ultima_modif_data timestamp;
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS ultima_modif_emitent varchar(100);

-- Data saves (shared with the save routines).
ALTER TABLE slv ADD COLUMN IF NOT EXISTS unde text;
ALTER TABLE slv ADD COLUMN IF NOT EXISTS operator varchar(100);
ALTER TABLE slv ADD COLUMN IF NOT EXISTS tip_slv varchar(50);

-- Accounting lines of documents.
CREATE TABLE doc_contare (
    id        serial PRIMARY KEY,
    data_doc  date        NOT NULL,
    tip_doc   varchar(7)  NOT NULL,
    nr_doc    varchar(15) NOT NULL,
    cont_d    varchar(25),
    cont_c    varchar(25),
    suma      numeric(19,2)
);
CREATE INDEX doc_contare_doc_ix ON doc_contare (data_doc, tip_doc, nr_doc);

CREATE TABLE produs (
    produs         varchar(50) PRIMARY KEY,
    den_produs     varchar(200),
    emitent        varchar(100),
    data_timp_crt  timestamp NOT NULL DEFAULT clock_timestamp()
);

CREATE TABLE lans_prod (
    nr_lans       serial PRIMARY KEY,
    produs        varchar(50),
    cant          numeric(19,4),
    emitent       varchar(100),
    data_lansare  timestamp NOT NULL DEFAULT clock_timestamp()
);

CREATE TABLE card_fidelitate (
    nr_card   varchar(30) PRIMARY KEY,
    partener  varchar(100),
    emitent   varchar(100),
    data_ins  timestamp NOT NULL DEFAULT clock_timestamp()
);

-- The shared period row that server-side reports read.
CREATE TABLE IF NOT EXISTS data_list (
    data_incep        date NOT NULL,
    data_sf           date,
    data_incep_f      date,
    data_sf_f         date,
    data_incep_bal    date,
    data_sf_bal       date,
    moneda_raportare  varchar(3),
    curs_raportare    numeric(19,4)
);
