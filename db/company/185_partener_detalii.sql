-- What belongs to one partner beyond its own row (work points, contacts,
-- accounts, delegates, FTP users, turnover), the work tables of the two flag
-- tools and the statements, and the server pieces those windows call.

-- Work points of partners: the key is the partner and the work point's name.
-- What belongs to a partner goes with it when the partner is deleted.
CREATE TABLE IF NOT EXISTS partener_punct_lucru (
    partener                        varchar(100) NOT NULL REFERENCES partener ON UPDATE CASCADE ON DELETE CASCADE,
    partener_punct_lucru            varchar(50)  NOT NULL,
    localit_punct_lucru             varchar(30),
    cod_fiscal_partener_punct_lucru varchar(15),
    adresa_punct_lucru              varchar(100),
    strada_pl                       varchar(50),
    nr_strada_pl                    varchar(10),
    bloc_pl                         varchar(10),
    scara_pl                        varchar(5),
    etaj_pl                         varchar(5),
    apt_pl                          varchar(5),
    sector_pl                       varchar(1),
    cod_postal_adresa_pl            varchar(6),
    telefon_pl                      varchar(50),
    email_adr_pl                    varchar(50),
    gln_pl                          varchar(13),
    data_export                     timestamp,
    data_import                     timestamp,
    magazie_pl                      varchar(5),
    discontinued                    boolean NOT NULL DEFAULT false,
    comisionar                      varchar(100),
    adr_pl_cod_iso_tara             text,
    adr_pl_cod_iso_judet            text,
    adr_pl_judet                    text,
    adr_pl_localitate               text,
    adr_pl_strada                   text,
    adr_pl_nr_strada                text,
    adr_pl_adresa                   text,
    gr_partener_pl                  varchar(20),
    orar_receptie_marfa             text,
    PRIMARY KEY (partener, partener_punct_lucru)
);

-- Contact persons: scv only orders them, so it may repeat.
CREATE TABLE IF NOT EXISTS partener_contact (
    partener             varchar(100) NOT NULL REFERENCES partener ON UPDATE CASCADE ON DELETE CASCADE,
    persoana_contact     varchar(100) NOT NULL,
    scv                  integer,
    telefon              varchar(50),
    functie              varchar(20),
    email_adr            varchar(50),
    partener_punct_lucru varchar(50),
    data_ins             date,
    discontinued         boolean NOT NULL DEFAULT false,
    PRIMARY KEY (partener, persoana_contact)
);

-- Accounting accounts of a partner per currency.
CREATE TABLE IF NOT EXISTS part_mon_conta (
    partener     varchar(100) NOT NULL REFERENCES partener ON UPDATE CASCADE ON DELETE CASCADE,
    moneda       varchar(3)   NOT NULL,
    conts_client varchar(7),
    conta_client varchar(25),
    conts_furn   varchar(7),
    conta_furn   varchar(25),
    conts_avzf   varchar(7),
    conta_avzf   varchar(25),
    PRIMARY KEY (partener, moneda)
);

-- Insolvency notes; a note has no natural key.
CREATE TABLE IF NOT EXISTS clienti_nesolvabili (
    id_clienti_nesolvabili bigserial PRIMARY KEY,
    partener               varchar(100) NOT NULL REFERENCES partener ON UPDATE CASCADE ON DELETE CASCADE,
    obs                    varchar(100),
    emitent                varchar(100),
    data_ins               date
);

-- The own company's bank accounts used with a partner.
CREATE TABLE IF NOT EXISTS partener_eu_banca (
    partener   varchar(100) NOT NULL REFERENCES partener ON UPDATE CASCADE ON DELETE CASCADE,
    banca      varchar(100) NOT NULL,
    cont_banca varchar(28)  NOT NULL,
    PRIMARY KEY (partener, banca, cont_banca)
);

CREATE TABLE IF NOT EXISTS partener_delegat (
    partener         varchar(100) NOT NULL REFERENCES partener ON UPDATE CASCADE ON DELETE CASCADE,
    nume             varchar(50)  NOT NULL,
    ci_serie         varchar(3),
    ci_nr            varchar(25),
    ci_elib          varchar(25),
    transport_mijloc varchar(25),
    transport_nr     varchar(25),
    parola           varchar(20),
    PRIMARY KEY (partener, nume)
);

CREATE TABLE IF NOT EXISTS partener_ftp_user (
    partener  varchar(100) NOT NULL REFERENCES partener ON UPDATE CASCADE ON DELETE CASCADE,
    user_name text NOT NULL,
    user_pass text,
    PRIMARY KEY (partener, user_name)
);

-- Turnover and VAT-on-collection history of a partner.
CREATE TABLE IF NOT EXISTS partener_cifra_afaceri (
    partener              varchar(100) NOT NULL REFERENCES partener ON UPDATE CASCADE ON DELETE CASCADE,
    data_schimbare_plafon date NOT NULL,
    da_nu_tva_la_incasare boolean,
    cifra_afaceri         bigint,
    PRIMARY KEY (partener, data_schimbare_plafon)
);

-- Internal orders, as far as the statements read them.
CREATE TABLE IF NOT EXISTS com_int (
    com_int      varchar(25) PRIMARY KEY,
    com_int_sup  varchar(25),
    discontinued boolean NOT NULL DEFAULT false
);

-- What the statements read of a document beyond the exchange columns.
ALTER TABLE doc ADD COLUMN IF NOT EXISTS da_nu_tva_la_incasare boolean;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_emitere date;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS obs_txt text;
ALTER TABLE doc ADD COLUMN IF NOT EXISTS gr_doc varchar(25);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS comisionar varchar(100);
ALTER TABLE doc ADD COLUMN IF NOT EXISTS data_scadenta_gar date;
ALTER TABLE doc_poz ADD COLUMN IF NOT EXISTS proc_discont_emitent numeric(9,2);

-- Work tables with fixed names: a server function fills them and the window
-- reads them in the same transaction, under an advisory lock named after
-- the table.
CREATE TABLE IF NOT EXISTS fisa_client (
    data_doc    date,
    tip_doc     text,
    nr_doc      text,
    val_mon     double precision,
    data_inc    date,
    tip_doc_inc text,
    nr_doc_inc  text,
    val_mon_inc double precision,
    data_sort   date,
    sold        double precision,
    sort_doc    integer,
    rand        bigint NOT NULL
);

CREATE TABLE IF NOT EXISTS corectie_pj (
    partener                varchar(100),
    cod_cci                 varchar(20),
    da_nu_persoana_juridica boolean
);

-- The partners flagged as legal persons whose fiscal code is a personal
-- numeric code, among those added or named on a document in the period.
CREATE OR REPLACE FUNCTION o_corectare_da_nu_persoana_juridica(pdata_incep date, pdata_sf date)
RETURNS boolean
LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM corectie_pj;
    INSERT INTO corectie_pj (partener, cod_cci, da_nu_persoana_juridica)
    SELECT p.partener, p.cod_cci, p.da_nu_persoana_juridica
      FROM partener p
     WHERE p.da_nu_persoana_juridica
       AND s_este_cnp(p.cod_cci)
       AND (p.data_ins BETWEEN pdata_incep AND pdata_sf
            OR EXISTS (SELECT 1 FROM doc d
                        WHERE d.partener = p.partener AND d.data_doc BETWEEN pdata_incep AND pdata_sf))
     ORDER BY p.partener;
    RETURN true;
END;
$$;

-- Open balances per commercial document: the value less what receipts and
-- payments settled, revalued at the currency's latest rate.
CREATE OR REPLACE VIEW view_doc_com_rest_curent_cu_previz AS
SELECT d.data_doc,
       extract(year FROM d.data_doc)::varchar(4)                       AS an_doc,
       lpad(extract(month FROM d.data_doc)::text, 2, '0')::varchar(2)  AS luna_doc,
       d.tip_doc, d.nr_doc,
       t.tip_doc_fel,
       d.partener, d.comisionar, d.moneda,
       coalesce(d.curs, 1)::double precision                           AS curs,
       coalesce((SELECT c.curs_bnr FROM curs c
                  WHERE c.moneda = d.moneda ORDER BY c.data_curs DESC LIMIT 1),
                d.curs, 1)::double precision                           AS curs_reevaluare,
       d.eu_punct_lucru, d.loc, d.com_int, d.partener_punct_lucru,
       NULL::varchar(100)                                              AS banca_eu,
       d.cont_banca_eu,
       d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza,
       d.conts_doc, d.conta_doc, d.gr_doc, d.magazie_sursa,
       NULL::varchar(30)                                               AS nr_aprobare_scutire,
       d.val_mon,
       coalesce(s.incasat, 0)::double precision                        AS val_mon_inc,
       0::double precision                                             AS val_mon_inc_previz,
       coalesce(s.platit, 0)::double precision                         AS val_mon_pl,
       0::double precision                                             AS val_mon_pl_previz,
       0::double precision                                             AS val_mon_gar,
       0::double precision                                             AS val_mon_inc_gar,
       0::double precision                                             AS val_mon_pl_gar,
       0::double precision                                             AS val_mon_dimin_negru,
       0::double precision                                             AS val_mon_dimin_rosu,
       0::double precision                                             AS val_mon_avans,
       (coalesce(d.val_mon, 0) - coalesce(s.incasat, 0) - coalesce(s.platit, 0))::double precision
                                                                       AS rest_mon_com,
       (coalesce(d.val_mon, 0) - coalesce(s.incasat, 0) - coalesce(s.platit, 0))::double precision
                                                                       AS rest_mon_com_fara_gar,
       0::double precision                                             AS rest_mon_com_gar,
       0::numeric(18,2)                                                AS val_creditare_client,
       0::numeric(18,2)                                                AS val_creditare_furnizor,
       d.emitent,
       d.data_scadenta_gar, d.data_scadenta,
       t.stoc_iesire OR t.tip_doc_fel = 'iesire'                       AS urm_incasare,
       t.stoc_intrare AND t.tip_doc_fel = 'intrare'                    AS urm_plata,
       t.tip_doc_fel = 'iesire'                                        AS urm_incasare_doc_com,
       t.tip_doc_fel = 'intrare'                                       AS urm_plata_doc_com,
       p.cod_cci, p.atribut_fiscal, p.tara, p.localit, p.gr_partener, p.tip_dealer, p.cod_partener,
       p.adr_judet                                                     AS judet,
       NULL::varchar(15)                                               AS zona,
       pl.localit_punct_lucru                                          AS localit_pl,
       pl.adr_pl_judet                                                 AS judet_pl,
       NULL::varchar(15)                                               AS zona_pl,
       NULL::varchar(100)                                              AS asigurator,
       NULL::date                                                      AS data_dosar_asig,
       NULL::varchar(30)                                               AS nr_dosar_asig,
       NULL::varchar(30)                                               AS id_auto,
       NULL::varchar(15)                                               AS nr_auto,
       localtimestamp(0)                                               AS data_listare
  FROM doc d
  JOIN tip_doc t ON t.tip_doc = d.tip_doc
  LEFT JOIN partener p ON p.partener = d.partener
  LEFT JOIN partener_punct_lucru pl ON pl.partener = d.partener
                                   AND pl.partener_punct_lucru = d.partener_punct_lucru
  LEFT JOIN LATERAL (
        SELECT sum(f.val_com) FILTER (WHERE tf.incasare_b OR tf.incasare_c) AS incasat,
               sum(f.val_com) FILTER (WHERE tf.plata_b OR tf.plata_c)       AS platit
          FROM doc_fin f
          JOIN tip_doc tf ON tf.tip_doc = f.tip_doc_fin
         WHERE f.data_doc_com = d.data_doc AND f.tip_doc_com = d.tip_doc AND f.nr_doc_com = d.nr_doc) s ON true
 WHERE t.tip_doc_fel IN ('iesire', 'intrare')
   AND NOT (t.incasare_b OR t.incasare_c OR t.plata_b OR t.plata_c);

-- Article movements with partners: what was delivered, sold and returned.
CREATE OR REPLACE VIEW view_uj_fisamag AS
SELECT p.articol, a.cod_art,
       CASE WHEN t.stoc_iesire AND p.cant > 0 THEN p.cant ELSE 0 END::integer  AS cant_livrat,
       CASE WHEN t.stoc_iesire THEN p.cant ELSE 0 END::integer                 AS cant_vandut,
       CASE WHEN t.stoc_iesire AND p.cant < 0 THEN -p.cant ELSE 0 END::integer AS cant_e_retur,
       0::integer                                                             AS cant_pe_traseu,
       p.pret::numeric(18,2)                                                  AS pret_vanz_lei,
       p.proc_discont_emitent,
       p.data_doc, p.tip_doc, p.nr_doc,
       a.producator, NULL::integer AS an_aparitie_carte, NULL::varchar(20) AS isbn_carte, a.proc_tva,
       d.partener_punct_lucru,
       CASE WHEN t.stoc_iesire THEN 'iesire' ELSE 'intrare' END::varchar(15) AS tip,
       t.tip_doc_fel, d.gr_doc,
       coalesce(d.magazie_sursa, d.magazie_dest)                              AS magazie,
       CASE WHEN t.stoc_intrare AND NOT t.stoc_iesire THEN p.cant ELSE 0 END::integer AS cant_aprov,
       CASE WHEN t.stoc_intrare AND NOT t.stoc_iesire THEN p.cant ELSE 0 END::integer AS cant_cump,
       CASE WHEN t.stoc_intrare AND p.cant < 0 THEN -p.cant ELSE 0 END::integer AS cant_i_retur,
       0::integer                                                             AS cant_stoc_intern,
       NULL::varchar(100)                                                     AS autor_carte,
       d.partener
  FROM doc_poz p
  JOIN doc d ON d.data_doc = p.data_doc AND d.tip_doc = p.tip_doc AND d.nr_doc = p.nr_doc
  JOIN tip_doc t ON t.tip_doc = p.tip_doc
  LEFT JOIN articol a ON a.articol = p.articol
 WHERE t.stoc_intrare OR t.stoc_iesire;

-- A partner's account statement: its documents in date order, each receipt
-- or payment on a row of its own, with the running balance.
CREATE OR REPLACE FUNCTION o_fisa_client(ppartener text, OUT nr integer)
LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM fisa_client;
    INSERT INTO fisa_client (data_doc, tip_doc, nr_doc, val_mon, data_inc, tip_doc_inc, nr_doc_inc,
                             val_mon_inc, data_sort, sold, sort_doc, rand)
    SELECT r.data_doc, r.tip_doc, r.nr_doc, r.val_mon, r.data_inc, r.tip_doc_inc, r.nr_doc_inc,
           r.val_mon_inc, r.data_sort,
           sum(coalesce(r.val_mon, 0) - coalesce(r.val_mon_inc, 0))
               OVER (ORDER BY r.data_sort, r.sort_doc, r.k ROWS UNBOUNDED PRECEDING),
           r.sort_doc,
           row_number() OVER (ORDER BY r.data_sort, r.sort_doc, r.k)
      FROM (SELECT d.data_doc, d.tip_doc::text, d.nr_doc::text, d.val_mon,
                   NULL::date AS data_inc, NULL::text AS tip_doc_inc, NULL::text AS nr_doc_inc,
                   NULL::double precision AS val_mon_inc, d.data_doc AS data_sort, 1 AS sort_doc,
                   d.tip_doc || '/' || d.nr_doc AS k
              FROM doc d JOIN tip_doc t ON t.tip_doc = d.tip_doc
             WHERE d.partener = ppartener AND t.tip_doc_fel IN ('iesire', 'intrare')
               AND NOT (t.incasare_b OR t.incasare_c OR t.plata_b OR t.plata_c)
            UNION ALL
            SELECT NULL, NULL, NULL, NULL, d.data_doc, d.tip_doc::text, d.nr_doc::text, d.val_mon,
                   d.data_doc, 2, d.tip_doc || '/' || d.nr_doc
              FROM doc d JOIN tip_doc t ON t.tip_doc = d.tip_doc
             WHERE d.partener = ppartener AND (t.incasare_b OR t.incasare_c OR t.plata_b OR t.plata_c)) r;
    GET DIAGNOSTICS nr = ROW_COUNT;
END;
$$;
