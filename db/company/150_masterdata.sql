-- Master data: geography, currencies and exchange rates, banks, accounts,
-- journals and accounting groups. Inactive rows carry discontinued.

CREATE TABLE zona (
    zona          varchar(15) PRIMARY KEY,
    discontinued  boolean NOT NULL DEFAULT false
);

-- County names are compared without regard to case by the locality lists,
-- but stored as typed: two spellings may exist side by side.
CREATE TABLE judet (
    judet              varchar(15) PRIMARY KEY,
    zona               varchar(15) REFERENCES zona ON UPDATE CASCADE,
    cod_judet          varchar(2),
    cod_postal_judet   varchar(3),
    cod_numeric_judet  varchar(2),
    reges_cod_judet    text,
    discontinued       boolean NOT NULL DEFAULT false
);

-- localit (070) is exchanged between work points as it is: its county stays
-- free text there.

CREATE TABLE strada (
    localit  varchar(30) NOT NULL REFERENCES localit ON UPDATE CASCADE,
    strada   varchar(50) NOT NULL,
    PRIMARY KEY (localit, strada)
);

CREATE TABLE tara (
    tara          varchar(3) PRIMARY KEY,
    da_nu_ue      boolean NOT NULL DEFAULT false,
    den_tara      varchar(50),
    tara_2        varchar(2),
    cod_tara      numeric(3,0),
    discontinued  boolean NOT NULL DEFAULT false
);

-- The postal list of localities with their county and country codes (read only).
CREATE TABLE localitate_judet_tara (
    id                     serial PRIMARY KEY,
    localitate             text NOT NULL,
    judet                  text,
    cod_postal_localitate  text,
    cod_iso_tara           text
);

CREATE TABLE moneda (
    moneda              varchar(3) PRIMARY KEY,
    den_moneda          varchar(30),
    lim_sup_reg_inc_pl  double precision,
    discontinued        boolean NOT NULL DEFAULT false
);

CREATE TABLE curs (
    data_curs      date       NOT NULL,
    moneda         varchar(3) NOT NULL REFERENCES moneda ON UPDATE CASCADE,
    curs_bnr       numeric(18,6),
    curs_vinzare   numeric(18,6),
    curs_vama      numeric(18,6),
    curs_contabil  numeric(18,6),
    PRIMARY KEY (data_curs, moneda)
);

-- Stand-in for the rates the server receives from the national bank:
-- o_curs_bnr() returns these rows.
CREATE TABLE curs_bnr_primit (
    data_curs  date          NOT NULL,
    moneda     varchar(3)    NOT NULL,
    curs_bnr   numeric(18,6) NOT NULL,
    PRIMARY KEY (data_curs, moneda)
);

CREATE OR REPLACE FUNCTION o_curs_bnr()
RETURNS TABLE (data_curs date, moneda varchar(3), curs_bnr numeric)
LANGUAGE sql STABLE AS $$
    SELECT data_curs, moneda, curs_bnr FROM curs_bnr_primit ORDER BY data_curs, moneda
$$;

-- Stores the rates of one daily rate file of the national bank
-- (<DataSet xmlns="http://www.bnr.ro/xsd"> ... <Cube date="..."><Rate
-- currency="EUR" multiplier="1">4.9712</Rate> ...) as valid on pdatacurs,
-- for the currencies of moneda. Raises when the text is no such file or
-- holds no rate.
CREATE OR REPLACE FUNCTION o_preluare_curs_bnr_valabil_in_data(pfisierxml text, pdatacurs date)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    doc xml;
    ns  text[] := ARRAY[ARRAY['b', 'http://www.bnr.ro/xsd']];
    n   integer;
BEGIN
    IF pdatacurs IS NULL THEN
        RAISE EXCEPTION 'Data cursului lipseste.';
    END IF;
    BEGIN
        doc := xmlparse(document pfisierxml);
    EXCEPTION WHEN others THEN
        RAISE EXCEPTION 'Fisierul de curs BNR nu este un document XML: %', SQLERRM;
    END;
    IF NOT xpath_exists('/b:DataSet/b:Body/b:Cube/b:Rate', doc, ns) THEN
        RAISE EXCEPTION 'Fisierul de curs BNR nu contine cursuri.';
    END IF;
    INSERT INTO curs (data_curs, moneda, curs_bnr)
    SELECT pdatacurs, r.moneda, r.curs / coalesce(nullif(r.multiplicator, 0), 1)
      FROM (SELECT (xpath('/b:Rate/@currency', x, ns))[1]::text AS moneda,
                   ((xpath('/b:Rate/@multiplier', x, ns))[1]::text)::numeric AS multiplicator,
                   ((xpath('/b:Rate/text()', x, ns))[1]::text)::numeric AS curs
              FROM unnest(xpath('/b:DataSet/b:Body/b:Cube/b:Rate', doc, ns)) AS x) r
     WHERE r.moneda IN (SELECT moneda FROM moneda)
    ON CONFLICT (data_curs, moneda) DO UPDATE SET curs_bnr = excluded.curs_bnr;
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END
$$;

CREATE TABLE banca_centrala (
    banca_centrala        varchar(100) PRIMARY KEY,
    conta_banca_centrala  varchar(5),
    format_export_op      varchar(10)
);

CREATE TABLE banca (
    banca             varchar(100) PRIMARY KEY,
    da_nu_trezorerie  boolean NOT NULL DEFAULT false,
    banca_centrala    varchar(100) REFERENCES banca_centrala ON UPDATE CASCADE,
    localit           varchar(30) REFERENCES localit ON UPDATE CASCADE,
    swift             text,
    cod_bic           varchar(11),
    cod_bnr           varchar(10),
    discontinued      boolean NOT NULL DEFAULT false
);

CREATE TABLE conta (
    conts                 varchar(7)   NOT NULL,
    conta                 varchar(25)  NOT NULL,
    moneda                varchar(3)   NOT NULL,
    den_conta             varchar(100) NOT NULL,
    conts_profit          varchar(7),
    conta_profit          varchar(25),
    gr_chelt_ven_postc    varchar(25),
    proc_deductibilitate  double precision,
    discontinued          boolean NOT NULL DEFAULT false,
    id_ifrs               varchar(10),
    PRIMARY KEY (conts, conta)
);

CREATE TABLE jurnal (
    jurnal        varchar(10) PRIMARY KEY,
    den_jurnal    varchar(50),
    discontinued  boolean NOT NULL DEFAULT false
);

CREATE TABLE tip_cont_banca (
    tip_cont_banca  varchar(10) PRIMARY KEY,
    discontinued    boolean NOT NULL DEFAULT false
);

CREATE TABLE gr_art_contare (
    gr_art_contare  varchar(30) PRIMARY KEY,
    conts_cump      varchar(7),
    conta_cump      varchar(25),
    conts_chelt     varchar(7),
    conta_chelt     varchar(25),
    conts_vanz      varchar(7),
    conta_vanz      varchar(25),
    da_nu_stocabil  boolean NOT NULL DEFAULT true,
    da_nu_produs    boolean NOT NULL DEFAULT false,
    FOREIGN KEY (conts_cump, conta_cump) REFERENCES conta ON UPDATE CASCADE,
    FOREIGN KEY (conts_chelt, conta_chelt) REFERENCES conta ON UPDATE CASCADE,
    FOREIGN KEY (conts_vanz, conta_vanz) REFERENCES conta ON UPDATE CASCADE
);

-- Groups of expenses and revenues for post-calculation; a group may sit
-- under a superior group, never under itself.
CREATE TABLE gr_chelt_ven_postc (
    gr_chelt_ven_postc          varchar(25) PRIMARY KEY,
    gr_chelt_ven_postc_sup      varchar(25) REFERENCES gr_chelt_ven_postc ON UPDATE CASCADE,
    da_nu_chelt_postc           boolean NOT NULL DEFAULT true,
    activitate                  varchar(50),
    proc_deductibilitate        double precision,
    detalii_gr_chelt_ven_postc  varchar(100),
    ordonare                    double precision,
    discontinued                boolean NOT NULL DEFAULT false,
    CHECK (gr_chelt_ven_postc_sup IS DISTINCT FROM gr_chelt_ven_postc)
);
