-- Fiscal-code lookups: the split of a typed code, the tax authority's
-- VAT-payer answer turned into rows and partners.

-- A fiscal code as typed split into its fiscal attribute (the letters before
-- the digits, such as "RO") and the bare code (the rest, blanks removed).
CREATE OR REPLACE FUNCTION o_cui_atribut_fiscal(pcuiatributfiscal text,
                                                OUT patributfiscal text, OUT pcui text)
LANGUAGE plpgsql IMMUTABLE
AS $$
DECLARE
    v_code text := upper(btrim(coalesce(pcuiatributfiscal, '')));
BEGIN
    patributfiscal := coalesce(substring(v_code from '^[A-Z]+'), '');
    pcui := regexp_replace(substr(v_code, length(patributfiscal) + 1), '\s', '', 'g');
END;
$$;

-- One row per company of the last answer handed over. The console fills and
-- reads it in one transaction under an advisory lock named after the table.
CREATE TABLE IF NOT EXISTS temp_anaf_cui (
    cui                              text,
    data                             date,
    denumire                         text,
    denumire_fara_diacritice         text,
    adresa                           text,
    adresa_fara_diacritice           text,
    nr_reg_com                       text,
    telefon                          text,
    fax                              text,
    cod_postal                       text,
    act                              text,
    stare_inregistrare               text,
    data_inregistrare                date,
    cod_caen                         text,
    iban                             text,
    status_ro_e_factura              boolean,
    organ_fiscal_competent           text,
    forma_de_proprietate             text,
    forma_organizare                 text,
    forma_juridica                   text,
    scp_tva                          boolean,
    data_inceput_tva_inc             date,
    data_sfarsit_tva_inc             date,
    data_actualizare_tva_inc         date,
    data_publicare_tva_inc           date,
    tip_act_tva_inc                  text,
    status_tva_incasare              boolean,
    data_inactivare                  date,
    data_reactivare                  date,
    data_publicare                   date,
    data_radiere                     date,
    status_inactivi                  boolean,
    data_inceput_split_tva           date,
    data_anulare_split_tva           date,
    status_split_tva                 boolean,
    sdenumire_strada                 text,
    sdenumire_strada_fara_diacritice text,
    snumar_strada                    text,
    sdenumire_localitate             text,
    sdenumire_localitate_fara_diacritice text,
    scod_localitate                  text,
    sdenumire_judet                  text,
    sdenumire_judet_fara_diacritice  text,
    scod_judet                       text,
    scod_judet_auto                  text,
    stara                            text,
    sdetalii_adresa                  text,
    scod_postal                      text,
    ddenumire_strada                 text,
    ddenumire_strada_fara_diacritice text,
    dnumar_strada                    text,
    ddenumire_localitate             text,
    ddenumire_localitate_fara_diacritice text,
    dcod_localitate                  text,
    ddenumire_judet                  text,
    ddenumire_judet_fara_diacritice  text,
    dcod_judet                       text,
    dcod_judet_auto                  text,
    dtara                            text,
    ddetalii_adresa                  text,
    dcod_postal                      text,
    nr_ins                           integer,
    nr_upd                           integer
);

-- Romanian letters folded to ASCII (comma-below and cedilla forms alike).
CREATE OR REPLACE FUNCTION o_fara_diacritice(p text)
RETURNS text
LANGUAGE sql IMMUTABLE
AS $$
    SELECT translate(p, 'ĂăÂâÎîȘșŞşȚțŢţ', 'AaAaIiSsSsTtTt')
$$;

-- The tax authority's VAT-payer answer ({"found": [...], "notFound": [...]},
-- each company in the groups date_generale, inregistrare_scop_Tva,
-- inregistrare_RTVAI, stare_inactiv, inregistrare_SplitTVA,
-- adresa_sediu_social "s" and adresa_domiciliu_fiscal "d") into
-- temp_anaf_cui. With pinsupdpartener each company also becomes a partner:
-- an existing one is found by cod_cci (bare or "RO" + bare), else by name
-- (denumire_fara_diacritice), and brought up to date (nr_upd 1); otherwise
-- it is inserted under that name (nr_ins 1). Returns the companies read.
CREATE OR REPLACE FUNCTION o_anaf_json_orm(praspunsanaf text, pinsupdpartener boolean)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    v_answer  jsonb := praspunsanaf::jsonb;
    v_found   jsonb;
    c         jsonb;
    g         jsonb;
    r         temp_anaf_cui%ROWTYPE;
    v_partner text;
    v_cod     text;
    v_count   integer := 0;
BEGIN
    DELETE FROM temp_anaf_cui;
    v_found := coalesce(v_answer -> 'found', '[]'::jsonb);
    IF jsonb_typeof(v_found) <> 'array' THEN
        RAISE EXCEPTION 'Raspunsul ANAF nu are lista "found".';
    END IF;
    FOR c IN SELECT value FROM jsonb_array_elements(v_found) LOOP
        r := NULL;
        g := coalesce(c -> 'date_generale', '{}');
        r.cui := g ->> 'cui';
        r.data := nullif(g ->> 'data', '')::date;
        r.denumire := g ->> 'denumire';
        r.denumire_fara_diacritice := o_fara_diacritice(r.denumire);
        r.adresa := g ->> 'adresa';
        r.adresa_fara_diacritice := o_fara_diacritice(r.adresa);
        r.nr_reg_com := g ->> 'nrRegCom';
        r.telefon := g ->> 'telefon';
        r.fax := g ->> 'fax';
        r.cod_postal := g ->> 'codPostal';
        r.act := g ->> 'act';
        r.stare_inregistrare := g ->> 'stare_inregistrare';
        r.data_inregistrare := nullif(g ->> 'data_inregistrare', '')::date;
        r.cod_caen := g ->> 'cod_CAEN';
        r.iban := g ->> 'iban';
        r.status_ro_e_factura := (g ->> 'statusRO_e_Factura')::boolean;
        r.organ_fiscal_competent := g ->> 'organFiscalCompetent';
        r.forma_de_proprietate := g ->> 'forma_de_proprietate';
        r.forma_organizare := g ->> 'forma_organizare';
        r.forma_juridica := g ->> 'forma_juridica';
        r.scp_tva := (c -> 'inregistrare_scop_Tva' ->> 'scpTVA')::boolean;
        g := coalesce(c -> 'inregistrare_RTVAI', '{}');
        r.data_inceput_tva_inc := nullif(g ->> 'dataInceputTvaInc', '')::date;
        r.data_sfarsit_tva_inc := nullif(g ->> 'dataSfarsitTvaInc', '')::date;
        r.data_actualizare_tva_inc := nullif(g ->> 'dataActualizareTvaInc', '')::date;
        r.data_publicare_tva_inc := nullif(g ->> 'dataPublicareTvaInc', '')::date;
        r.tip_act_tva_inc := g ->> 'tipActTvaInc';
        r.status_tva_incasare := (g ->> 'statusTvaIncasare')::boolean;
        g := coalesce(c -> 'stare_inactiv', '{}');
        r.data_inactivare := nullif(g ->> 'dataInactivare', '')::date;
        r.data_reactivare := nullif(g ->> 'dataReactivare', '')::date;
        r.data_publicare := nullif(g ->> 'dataPublicare', '')::date;
        r.data_radiere := nullif(g ->> 'dataRadiere', '')::date;
        r.status_inactivi := (g ->> 'statusInactivi')::boolean;
        g := coalesce(c -> 'inregistrare_SplitTVA', '{}');
        r.data_inceput_split_tva := nullif(g ->> 'dataInceputSplitTVA', '')::date;
        r.data_anulare_split_tva := nullif(g ->> 'dataAnulareSplitTVA', '')::date;
        r.status_split_tva := (g ->> 'statusSplitTVA')::boolean;
        g := coalesce(c -> 'adresa_sediu_social', '{}');
        r.sdenumire_strada := g ->> 'sdenumire_Strada';
        r.sdenumire_strada_fara_diacritice := o_fara_diacritice(r.sdenumire_strada);
        r.snumar_strada := g ->> 'snumar_Strada';
        r.sdenumire_localitate := g ->> 'sdenumire_Localitate';
        r.sdenumire_localitate_fara_diacritice := o_fara_diacritice(r.sdenumire_localitate);
        r.scod_localitate := g ->> 'scod_Localitate';
        r.sdenumire_judet := g ->> 'sdenumire_Judet';
        r.sdenumire_judet_fara_diacritice := o_fara_diacritice(r.sdenumire_judet);
        r.scod_judet := g ->> 'scod_Judet';
        r.scod_judet_auto := g ->> 'scod_JudetAuto';
        r.stara := g ->> 'stara';
        r.sdetalii_adresa := g ->> 'sdetalii_Adresa';
        r.scod_postal := g ->> 'scod_Postal';
        g := coalesce(c -> 'adresa_domiciliu_fiscal', '{}');
        r.ddenumire_strada := g ->> 'ddenumire_Strada';
        r.ddenumire_strada_fara_diacritice := o_fara_diacritice(r.ddenumire_strada);
        r.dnumar_strada := g ->> 'dnumar_Strada';
        r.ddenumire_localitate := g ->> 'ddenumire_Localitate';
        r.ddenumire_localitate_fara_diacritice := o_fara_diacritice(r.ddenumire_localitate);
        r.dcod_localitate := g ->> 'dcod_Localitate';
        r.ddenumire_judet := g ->> 'ddenumire_Judet';
        r.ddenumire_judet_fara_diacritice := o_fara_diacritice(r.ddenumire_judet);
        r.dcod_judet := g ->> 'dcod_Judet';
        r.dcod_judet_auto := g ->> 'dcod_JudetAuto';
        r.dtara := g ->> 'dtara';
        r.ddetalii_adresa := g ->> 'ddetalii_Adresa';
        r.dcod_postal := g ->> 'dcod_Postal';
        r.nr_ins := 0;
        r.nr_upd := 0;

        IF pinsupdpartener AND coalesce(r.cui, '') <> '' AND coalesce(r.denumire_fara_diacritice, '') <> '' THEN
            v_cod := CASE WHEN r.scp_tva THEN 'RO' ELSE '' END || r.cui;
            SELECT partener INTO v_partner FROM partener
             WHERE cod_cci = r.cui OR cod_cci = 'RO' || r.cui
             ORDER BY partener LIMIT 1;
            IF v_partner IS NULL THEN
                SELECT partener INTO v_partner FROM partener
                 WHERE partener = left(r.denumire_fara_diacritice, 100);
            END IF;
            IF v_partner IS NULL THEN
                INSERT INTO partener (partener, cod_cci, adresa, localit, telefon, cod_postal_adresa, tara,
                                      da_nu_platitor_tva, da_nu_persoana_juridica, da_nu_client, da_nu_furnizor)
                VALUES (left(r.denumire_fara_diacritice, 100), left(v_cod, 20),
                        left(r.adresa_fara_diacritice, 100), left(r.sdenumire_localitate_fara_diacritice, 30),
                        left(r.telefon, 50), left(r.cod_postal, 6), 'RO', coalesce(r.scp_tva, false),
                        true, true, true);
                r.nr_ins := 1;
            ELSE
                UPDATE partener
                   SET cod_cci = left(v_cod, 20),
                       adresa = left(r.adresa_fara_diacritice, 100),
                       localit = left(r.sdenumire_localitate_fara_diacritice, 30),
                       telefon = coalesce(nullif(left(r.telefon, 50), ''), telefon),
                       cod_postal_adresa = coalesce(nullif(left(r.cod_postal, 6), ''), cod_postal_adresa),
                       da_nu_platitor_tva = coalesce(r.scp_tva, da_nu_platitor_tva),
                       da_nu_persoana_juridica = true
                 WHERE partener = v_partner;
                r.nr_upd := 1;
            END IF;
            v_partner := NULL;
        END IF;
        INSERT INTO temp_anaf_cui VALUES (r.*);
        v_count := v_count + 1;
    END LOOP;
    RETURN v_count;
END;
$$;
