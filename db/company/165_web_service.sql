-- Outside services and the back-office export's logs.

-- One row per outside service: its address and log-in.
CREATE TABLE IF NOT EXISTS web_service (
    web_service   varchar(100) PRIMARY KEY,
    wsdl_address  varchar(500),
    end_point     varchar(500),
    user_name     varchar(100),
    passw         varchar(100),
    obs_ws        text
);

-- One row per call of an outside service made for a document.
CREATE TABLE IF NOT EXISTS doc_web_service (
    data_doc         date,
    tip_doc          varchar(7),
    nr_doc           varchar(15),
    web_service      varchar(255),
    metoda           varchar(255),
    web_service_err  varchar(255),
    data_timp_crt    timestamp DEFAULT localtimestamp(0)
);
CREATE INDEX IF NOT EXISTS doc_web_service_doc_ix ON doc_web_service (data_doc, tip_doc, nr_doc);

ALTER TABLE doc ADD COLUMN IF NOT EXISTS cont_banca_eu varchar(28);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS reprezentind  varchar(250);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS cod_postal_adresa varchar(10);

-- Compensations: a compensation document (comp) closing an invoice (com)
-- by the amount val_com.
CREATE TABLE IF NOT EXISTS doc_comp (
    data_doc_comp  date        NOT NULL,
    tip_doc_comp   varchar(7)  NOT NULL,
    nr_doc_comp    varchar(15) NOT NULL,
    data_doc_com   date        NOT NULL,
    tip_doc_com    varchar(7)  NOT NULL,
    nr_doc_com     varchar(15) NOT NULL,
    val_com        numeric(18,2),
    PRIMARY KEY (data_doc_comp, tip_doc_comp, nr_doc_comp, data_doc_com, tip_doc_com, nr_doc_com)
);

-- Compensations presented as settlements of the compensation document.
CREATE OR REPLACE VIEW view_doc_comp_as_doc_fin AS
SELECT data_doc_comp AS data_doc_fin, tip_doc_comp AS tip_doc_fin, nr_doc_comp AS nr_doc_fin,
       data_doc_com, tip_doc_com, nr_doc_com, val_com
  FROM doc_comp;

-- Raw requests (C) and responses (R) exchanged with the back-office.
CREATE TABLE IF NOT EXISTS log_qira (
    id          bigserial PRIMARY KEY,
    data_doc    date,
    tip_doc     varchar(7),
    nr_doc      varchar(15),
    tip_cerere  varchar(1),
    cerere      text,
    data_timp   timestamp NOT NULL DEFAULT clock_timestamp()
);
CREATE INDEX IF NOT EXISTS log_qira_doc_ix ON log_qira (data_doc, tip_doc, nr_doc);

CREATE OR REPLACE FUNCTION o_genereaza_log_qira(pdata_doc date, ptip_doc text, pnr_doc text,
                                                ptip_cerere text, pcerere text)
RETURNS boolean
LANGUAGE sql AS $$
    INSERT INTO log_qira (data_doc, tip_doc, nr_doc, tip_cerere, cerere)
    VALUES (pdata_doc, ptip_doc, pnr_doc, ptip_cerere, pcerere);
    SELECT true;
$$;
