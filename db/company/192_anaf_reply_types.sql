-- The tax authority's VAT-payer answer is read by type: a member of another
-- type than the one the table keeps (an object or a list where a text
-- belongs, a text where true/false belongs) and a fiscal code that is not
-- one of at most ten digits are refused, never turned into text or cut.

-- A member of the answer read as text: a string, or a number when
-- `pnumber` allows it; missing or null is NULL.
CREATE OR REPLACE FUNCTION o_anaf_text(pgrup jsonb, pmembru text, pnumber boolean DEFAULT true)
RETURNS text
LANGUAGE plpgsql IMMUTABLE
AS $$
DECLARE
    v jsonb := pgrup -> pmembru;
BEGIN
    IF v IS NULL OR jsonb_typeof(v) = 'null' THEN
        RETURN NULL;
    ELSIF jsonb_typeof(v) = 'string' OR (pnumber AND jsonb_typeof(v) = 'number') THEN
        RETURN v #>> '{}';
    END IF;
    RAISE EXCEPTION 'Raspunsul ANAF: membrul % trebuie sa fie un text, nu %.', pmembru, jsonb_typeof(v);
END;
$$;

-- A member of the answer read as true/false; missing or null is NULL.
CREATE OR REPLACE FUNCTION o_anaf_bool(pgrup jsonb, pmembru text)
RETURNS boolean
LANGUAGE plpgsql IMMUTABLE
AS $$
DECLARE
    v jsonb := pgrup -> pmembru;
BEGIN
    IF v IS NULL OR jsonb_typeof(v) = 'null' THEN
        RETURN NULL;
    ELSIF jsonb_typeof(v) = 'boolean' THEN
        RETURN v::boolean;
    END IF;
    RAISE EXCEPTION 'Raspunsul ANAF: membrul % trebuie sa fie true sau false, nu %.', pmembru, jsonb_typeof(v);
END;
$$;

-- A group of a company in the answer; missing or null is an empty group.
CREATE OR REPLACE FUNCTION o_anaf_grup(pfirma jsonb, pgrup text)
RETURNS jsonb
LANGUAGE plpgsql IMMUTABLE
AS $$
DECLARE
    v jsonb := pfirma -> pgrup;
BEGIN
    IF v IS NULL OR jsonb_typeof(v) = 'null' THEN
        RETURN '{}';
    ELSIF jsonb_typeof(v) = 'object' THEN
        RETURN v;
    END IF;
    RAISE EXCEPTION 'Raspunsul ANAF: membrul % trebuie sa fie un obiect, nu %.', pgrup, jsonb_typeof(v);
END;
$$;

-- o_anaf_json_orm as made in 180_lookups.sql, each value read by type.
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
        IF jsonb_typeof(c) <> 'object' THEN
            RAISE EXCEPTION 'Raspunsul ANAF: un element al listei "found" nu este un obiect, ci %.', jsonb_typeof(c);
        END IF;
        r := NULL;
        g := o_anaf_grup(c, 'date_generale');
        r.cui := o_anaf_text(g, 'cui');
        IF r.cui IS NULL OR r.cui !~ '^[0-9]{1,10}$' THEN
            RAISE EXCEPTION 'Raspunsul ANAF: codul fiscal "%" nu este un cod de cel mult 10 cifre.', r.cui;
        END IF;
        r.data := nullif(o_anaf_text(g, 'data'), '')::date;
        r.denumire := o_anaf_text(g, 'denumire', false);
        r.denumire_fara_diacritice := o_fara_diacritice(r.denumire);
        r.adresa := o_anaf_text(g, 'adresa');
        r.adresa_fara_diacritice := o_fara_diacritice(r.adresa);
        r.nr_reg_com := o_anaf_text(g, 'nrRegCom');
        r.telefon := o_anaf_text(g, 'telefon');
        r.fax := o_anaf_text(g, 'fax');
        r.cod_postal := o_anaf_text(g, 'codPostal');
        r.act := o_anaf_text(g, 'act');
        r.stare_inregistrare := o_anaf_text(g, 'stare_inregistrare');
        r.data_inregistrare := nullif(o_anaf_text(g, 'data_inregistrare'), '')::date;
        r.cod_caen := o_anaf_text(g, 'cod_CAEN');
        r.iban := o_anaf_text(g, 'iban');
        r.status_ro_e_factura := o_anaf_bool(g, 'statusRO_e_Factura');
        r.organ_fiscal_competent := o_anaf_text(g, 'organFiscalCompetent');
        r.forma_de_proprietate := o_anaf_text(g, 'forma_de_proprietate');
        r.forma_organizare := o_anaf_text(g, 'forma_organizare');
        r.forma_juridica := o_anaf_text(g, 'forma_juridica');
        r.scp_tva := o_anaf_bool(o_anaf_grup(c, 'inregistrare_scop_Tva'), 'scpTVA');
        g := o_anaf_grup(c, 'inregistrare_RTVAI');
        r.data_inceput_tva_inc := nullif(o_anaf_text(g, 'dataInceputTvaInc'), '')::date;
        r.data_sfarsit_tva_inc := nullif(o_anaf_text(g, 'dataSfarsitTvaInc'), '')::date;
        r.data_actualizare_tva_inc := nullif(o_anaf_text(g, 'dataActualizareTvaInc'), '')::date;
        r.data_publicare_tva_inc := nullif(o_anaf_text(g, 'dataPublicareTvaInc'), '')::date;
        r.tip_act_tva_inc := o_anaf_text(g, 'tipActTvaInc');
        r.status_tva_incasare := o_anaf_bool(g, 'statusTvaIncasare');
        g := o_anaf_grup(c, 'stare_inactiv');
        r.data_inactivare := nullif(o_anaf_text(g, 'dataInactivare'), '')::date;
        r.data_reactivare := nullif(o_anaf_text(g, 'dataReactivare'), '')::date;
        r.data_publicare := nullif(o_anaf_text(g, 'dataPublicare'), '')::date;
        r.data_radiere := nullif(o_anaf_text(g, 'dataRadiere'), '')::date;
        r.status_inactivi := o_anaf_bool(g, 'statusInactivi');
        g := o_anaf_grup(c, 'inregistrare_SplitTVA');
        r.data_inceput_split_tva := nullif(o_anaf_text(g, 'dataInceputSplitTVA'), '')::date;
        r.data_anulare_split_tva := nullif(o_anaf_text(g, 'dataAnulareSplitTVA'), '')::date;
        r.status_split_tva := o_anaf_bool(g, 'statusSplitTVA');
        g := o_anaf_grup(c, 'adresa_sediu_social');
        r.sdenumire_strada := o_anaf_text(g, 'sdenumire_Strada');
        r.sdenumire_strada_fara_diacritice := o_fara_diacritice(r.sdenumire_strada);
        r.snumar_strada := o_anaf_text(g, 'snumar_Strada');
        r.sdenumire_localitate := o_anaf_text(g, 'sdenumire_Localitate');
        r.sdenumire_localitate_fara_diacritice := o_fara_diacritice(r.sdenumire_localitate);
        r.scod_localitate := o_anaf_text(g, 'scod_Localitate');
        r.sdenumire_judet := o_anaf_text(g, 'sdenumire_Judet');
        r.sdenumire_judet_fara_diacritice := o_fara_diacritice(r.sdenumire_judet);
        r.scod_judet := o_anaf_text(g, 'scod_Judet');
        r.scod_judet_auto := o_anaf_text(g, 'scod_JudetAuto');
        r.stara := o_anaf_text(g, 'stara');
        r.sdetalii_adresa := o_anaf_text(g, 'sdetalii_Adresa');
        r.scod_postal := o_anaf_text(g, 'scod_Postal');
        g := o_anaf_grup(c, 'adresa_domiciliu_fiscal');
        r.ddenumire_strada := o_anaf_text(g, 'ddenumire_Strada');
        r.ddenumire_strada_fara_diacritice := o_fara_diacritice(r.ddenumire_strada);
        r.dnumar_strada := o_anaf_text(g, 'dnumar_Strada');
        r.ddenumire_localitate := o_anaf_text(g, 'ddenumire_Localitate');
        r.ddenumire_localitate_fara_diacritice := o_fara_diacritice(r.ddenumire_localitate);
        r.dcod_localitate := o_anaf_text(g, 'dcod_Localitate');
        r.ddenumire_judet := o_anaf_text(g, 'ddenumire_Judet');
        r.ddenumire_judet_fara_diacritice := o_fara_diacritice(r.ddenumire_judet);
        r.dcod_judet := o_anaf_text(g, 'dcod_Judet');
        r.dcod_judet_auto := o_anaf_text(g, 'dcod_JudetAuto');
        r.dtara := o_anaf_text(g, 'dtara');
        r.ddetalii_adresa := o_anaf_text(g, 'ddetalii_Adresa');
        r.dcod_postal := o_anaf_text(g, 'dcod_Postal');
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
                VALUES (left(r.denumire_fara_diacritice, 100), v_cod,
                        left(r.adresa_fara_diacritice, 100), left(r.sdenumire_localitate_fara_diacritice, 30),
                        left(r.telefon, 50), left(r.cod_postal, 6), 'RO', coalesce(r.scp_tva, false),
                        true, true, true);
                r.nr_ins := 1;
            ELSE
                UPDATE partener
                   SET cod_cci = v_cod,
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
