-- The partner record as the partner list and card show it: the columns the
-- imports did not bring, and the two fiscal-code checks the card runs.
ALTER TABLE partener ADD COLUMN IF NOT EXISTS partener_obs                    text;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS reg_comert_nr_ord               varchar(30);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS nr_autorizatie_alcool           varchar(30);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS da_nu_platitor_tva              boolean;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS da_nu_indexare_inflatie         boolean;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS da_nu_afiliat_fiscal            boolean;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS da_nu_keyacc                    boolean;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS ftp_adr                         varchar(50);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS cod_postal_adresa               varchar(6);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS adr_localitate                  text;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS adr_judet                       text;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS adr_cod_iso_judet               text;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS adr_cod_iso_tara                text;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS adr_strada                      text;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS adr_nr_strada                   text;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS adr_adresa                      text;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS adresa_corespondenta            varchar(100);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS strada                          varchar(50);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS nr_strada                       varchar(10);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS bloc                            varchar(10);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS scara                           varchar(5);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS etaj                            varchar(5);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS apt                             varchar(5);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS sector                          varchar(1);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS delegat_nume_default            varchar(50);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS delegat_ci_serie_default        varchar(3);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS delegat_ci_nr_default           varchar(25);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS delegat_ci_elib_default         varchar(25);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS transport_mijloc_default        varchar(25);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS transport_nr_default            varchar(25);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS comisionar_default              varchar(100);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS tip_dealer                      varchar(15);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS politica_pret                   varchar(10);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS comis_volum_vinz_client         varchar(25);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS proc_penaliz_intirziere_default double precision;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS cod_partener                    varchar(20);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS tip_transfer_marfa              varchar(25);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS mod_livrare_marfa_default       varchar(25);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS gln                             varchar(13);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS procent_nr_zile_expirare_maxim  double precision;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS val_asig_neplata                double precision;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS nr_zile_intirz_admise           integer;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS data_nastere_autor              date;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS data_moarte_autor               date;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS cod_incasare_non_cash           varchar(20);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS tip_benef_taxe                  varchar(20);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS gr_art_contare_client_default   varchar(30);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS gr_art_contare_furnizor_default varchar(30);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS partener_corect                 text;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS judet_ro                        varchar(15);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS cine_ins                        varchar(100);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS data_email_confirmare_sold_cl   date;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS data_email_confirmare_sold_furn date;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS data_email_instiintare_plata    date;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS data_export                     timestamp;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS data_import                     timestamp;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS partener_id                     bigint;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS partener_id_ext                 bigint;

-- Whether p_cui is a valid company fiscal code, with or without the "RO"
-- prefix: up to ten digits, the last a control digit over the others
-- right-aligned under the key 753217532.
CREATE OR REPLACE FUNCTION o_gen_is_valid_cui(p_cui text)
RETURNS boolean
LANGUAGE plpgsql IMMUTABLE
AS $$
DECLARE
    v_code text := upper(btrim(coalesce(p_cui, '')));
    v_key  constant text := '753217532';
    v_body text;
    v_sum  integer := 0;
    v_ctl  integer;
BEGIN
    IF left(v_code, 2) = 'RO' THEN
        v_code := btrim(substr(v_code, 3));
    END IF;
    IF v_code !~ '^[0-9]{2,10}$' THEN
        RETURN false;
    END IF;
    v_body := lpad(left(v_code, length(v_code) - 1), 9, '0');
    FOR i IN 1..9 LOOP
        v_sum := v_sum + substr(v_body, i, 1)::integer * substr(v_key, i, 1)::integer;
    END LOOP;
    v_ctl := (v_sum * 10) % 11;
    IF v_ctl = 10 THEN
        v_ctl := 0;
    END IF;
    RETURN v_ctl = right(v_code, 1)::integer;
END;
$$;

-- Whether p_cui is a valid personal numeric code: thirteen digits, the last a
-- control digit over the first twelve under the key 279146358279.
CREATE OR REPLACE FUNCTION s_este_cnp(p_cui text)
RETURNS boolean
LANGUAGE plpgsql IMMUTABLE
AS $$
DECLARE
    v_code text := btrim(coalesce(p_cui, ''));
    v_key  constant text := '279146358279';
    v_sum  integer := 0;
    v_ctl  integer;
BEGIN
    IF v_code !~ '^[0-9]{13}$' THEN
        RETURN false;
    END IF;
    FOR i IN 1..12 LOOP
        v_sum := v_sum + substr(v_code, i, 1)::integer * substr(v_key, i, 1)::integer;
    END LOOP;
    v_ctl := v_sum % 11;
    IF v_ctl = 10 THEN
        v_ctl := 1;
    END IF;
    RETURN v_ctl = right(v_code, 1)::integer;
END;
$$;

-- The partners' bank accounts as the partner windows and the bank export
-- read them: the account column is cont_banca (an IBAN).
DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM information_schema.columns
                WHERE table_schema = current_schema() AND table_name = 'partener_banca'
                  AND column_name = 'cont') THEN
        ALTER TABLE partener_banca RENAME COLUMN cont TO cont_banca;
        ALTER TABLE partener_banca ALTER COLUMN cont_banca TYPE varchar(28);
    END IF;
END
$$;
ALTER TABLE partener_banca ADD COLUMN IF NOT EXISTS da_nu_implicit boolean;
ALTER TABLE partener_banca ADD COLUMN IF NOT EXISTS data_export    timestamp;
ALTER TABLE partener_banca ADD COLUMN IF NOT EXISTS data_import    timestamp;
