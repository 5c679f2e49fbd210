-- The own company's structure and the classifications around it: work-point
-- types and periods, own bank accounts, cash desks, warehouse types,
-- locations, turnover, cost objects and their classes, fixed assets and the
-- partner classifications.

CREATE TABLE tip_punct_lucru (
    tip_punct_lucru  varchar(15) PRIMARY KEY,
    discontinued     boolean NOT NULL DEFAULT false
);

CREATE TABLE eu_punct_lucru_perioade_covid (
    eu_punct_lucru    varchar(50) NOT NULL REFERENCES eu_punct_lucru ON UPDATE CASCADE ON DELETE CASCADE,
    data_incep_covid  date        NOT NULL,
    data_sf_covid     date,
    emitent           varchar(100),
    PRIMARY KEY (eu_punct_lucru, data_incep_covid)
);

CREATE TABLE eu_banca (
    banca                        varchar(100) NOT NULL,
    cont_banca                   varchar(28)  NOT NULL,
    moneda                       varchar(3),
    da_nu_implicit               boolean NOT NULL DEFAULT false,
    da_nu_implicit_pos           boolean NOT NULL DEFAULT false,
    conts                        varchar(7),
    conta                        varchar(25),
    jurnal                       varchar(10),
    eu_punct_lucru               varchar(50),
    tip_cont_banca               varchar(10),
    nr_zile_medie_an_default     integer,
    zile_decalaj_dobinda_finala  integer,
    discontinued                 boolean NOT NULL DEFAULT false,
    partener_dividende           varchar(100),
    PRIMARY KEY (banca, cont_banca)
);

-- ISO 13616: two letters, two check digits, up to 30 letters and digits;
-- valid when the number moved and read as digits leaves 1 modulo 97.
-- Spaces are ignored and letters taken in either case; NULL or empty is
-- not an IBAN.
CREATE OR REPLACE FUNCTION o_verif_iban(piban text)
RETURNS boolean
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    s      text := upper(regexp_replace(coalesce(piban, ''), '\s', '', 'g'));
    moved  text;
    r      integer := 0;
    c      text;
    d      text;
    i      integer;
    j      integer;
BEGIN
    IF s !~ '^[A-Z]{2}[0-9]{2}[A-Z0-9]{11,30}$' THEN
        RETURN false;
    END IF;
    moved := substr(s, 5) || substr(s, 1, 4);
    FOR i IN 1 .. length(moved) LOOP
        c := substr(moved, i, 1);
        IF c ~ '[A-Z]' THEN
            d := (ascii(c) - 55)::text;
        ELSE
            d := c;
        END IF;
        FOR j IN 1 .. length(d) LOOP
            r := (r * 10 + substr(d, j, 1)::integer) % 97;
        END LOOP;
    END LOOP;
    RETURN r = 1;
END
$$;

CREATE TABLE casa (
    casa            varchar(50) PRIMARY KEY,
    moneda          varchar(3) REFERENCES moneda ON UPDATE CASCADE,
    conts           varchar(7),
    conta           varchar(25),
    jurnal          varchar(10) REFERENCES jurnal ON UPDATE CASCADE,
    eu_punct_lucru  varchar(50),
    discontinued    boolean NOT NULL DEFAULT false,
    FOREIGN KEY (conts, conta) REFERENCES conta ON UPDATE CASCADE
);

CREATE TABLE tip_mag (
    tip_mag       varchar(15) PRIMARY KEY,
    discontinued  boolean NOT NULL DEFAULT false
);

-- A location may sit under a superior location, never under itself.
CREATE TABLE loc (
    loc             varchar(25) PRIMARY KEY,
    eu_punct_lucru  varchar(50),
    loc_sup         varchar(25) REFERENCES loc ON UPDATE CASCADE,
    loc_detalii     varchar(50),
    com_int         varchar(25),
    conts_gest      varchar(7),
    conta_gest      varchar(25),
    discontinued    boolean NOT NULL DEFAULT false,
    FOREIGN KEY (conts_gest, conta_gest) REFERENCES conta ON UPDATE CASCADE,
    CHECK (loc_sup IS DISTINCT FROM loc)
);

-- The own company's turnover and VAT-on-collection status from a date on;
-- the latest row is the one in force.
CREATE TABLE eu_cifra_afaceri (
    data_schimbare_plafon  date PRIMARY KEY,
    da_nu_tva_la_incasare  boolean NOT NULL DEFAULT false,
    cifra_afaceri          bigint
);

CREATE TABLE tip_obiect_urm_chelt (
    tip_obiect_urm_chelt      varchar(20) PRIMARY KEY,
    den_tip_obiect_urm_chekt  text,
    tarif                     double precision,
    moneda                    varchar(3) REFERENCES moneda ON UPDATE CASCADE,
    emitent_ultima_modif      text,
    data_ultima_modif         timestamp,
    discontinued              boolean NOT NULL DEFAULT false
);

CREATE TABLE tip_obiect_urm_chelt_grupa (
    tip_obiect_urm_chelt_grupa  varchar(20) PRIMARY KEY,
    discontinued                boolean NOT NULL DEFAULT false
);

CREATE TABLE tip_obiect_urm_chelt_subgrupa (
    tip_obiect_urm_chelt_subgrupa  varchar(20) PRIMARY KEY,
    discontinued                   boolean NOT NULL DEFAULT false
);

-- Fixed assets; one leaves use with its exit document (data_doc_ies).
CREATE TABLE mifix (
    nr_inv              numeric(19,0) PRIMARY KEY,
    den_mif             varchar(140),
    gr_mif              varchar(2),
    stare_mif           varchar(15),
    cod_locm            varchar(10),
    respons_mif         varchar(100),
    loc_chelt_postcalc  varchar(25),
    gr_chelt_ven_postc  varchar(25),
    com_int             varchar(25),
    producator          varchar(100),
    data_doc_ies        date,
    tip_doc_ies         varchar(7),
    nr_doc_ies          varchar(23)
);

CREATE TABLE obiect_urm_chelt (
    nr_obiect                      varchar(20) PRIMARY KEY,
    tip_obiect_urm_chelt           varchar(20) REFERENCES tip_obiect_urm_chelt ON UPDATE CASCADE,
    tip_obiect_urm_chelt_grupa     varchar(20) REFERENCES tip_obiect_urm_chelt_grupa ON UPDATE CASCADE,
    tip_obiect_urm_chelt_subgrupa  varchar(20) REFERENCES tip_obiect_urm_chelt_subgrupa ON UPDATE CASCADE,
    emitent                        varchar(100),
    loc                            varchar(25) REFERENCES loc ON UPDATE CASCADE,
    gr_chelt_ven_postc             varchar(25) REFERENCES gr_chelt_ven_postc ON UPDATE CASCADE,
    magazie                        varchar(5),
    nr_inv                         numeric(19,0),
    partener                       varchar(100),
    discontinued                   boolean NOT NULL DEFAULT false,
    den_obiect                     text,
    com_int                        varchar(25),
    coordonata_left                integer,
    coordonata_top                 integer,
    tarif                          double precision
);

-- Partner groups; a group may sit under a superior group, never under itself.
CREATE TABLE gr_partener (
    gr_partener      varchar(20) PRIMARY KEY,
    gr_partener_den  varchar(50),
    gr_partener_sup  varchar(20) REFERENCES gr_partener ON UPDATE CASCADE,
    discontinued     boolean NOT NULL DEFAULT false,
    CHECK (gr_partener_sup IS DISTINCT FROM gr_partener)
);

CREATE TABLE tip_dealer (
    tip_dealer         varchar(15) PRIMARY KEY,
    proc_dealer        double precision,
    tip_politica_pret  varchar(10),
    discontinued       boolean NOT NULL DEFAULT false
);

CREATE TABLE tip_benef_taxe (
    tip_benef_taxe  varchar(20) PRIMARY KEY,
    discontinued    boolean NOT NULL DEFAULT false
);

CREATE TABLE mod_livrare_marfa (
    mod_livrare_marfa  varchar(25) PRIMARY KEY,
    discontinued       boolean NOT NULL DEFAULT false
);

CREATE TABLE politica_pret (
    politica_pret      varchar(10) PRIMARY KEY,
    politica_pret_den  varchar(200),
    discontinued       boolean NOT NULL DEFAULT false
);

CREATE TABLE comis_volum_vinz_client (
    comis_volum_vinz_client  varchar(25) PRIMARY KEY,
    proc_comis               double precision,
    discontinued             boolean NOT NULL DEFAULT false
);

CREATE TABLE comis_nr_zile_int (
    nr_zile_int   integer PRIMARY KEY,
    proc_comis    double precision,
    discontinued  boolean NOT NULL DEFAULT false
);

CREATE TABLE tip_transfer_marfa (
    tip_transfer_marfa  varchar(25) PRIMARY KEY,
    discontinued        boolean NOT NULL DEFAULT false
);
