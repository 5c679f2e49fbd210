-- Articles and partners as the spreadsheet imports write them, and the
-- server function of the bulk article import.
--
-- articol and partener are shared with other parts of the schema: each file
-- creates the table if it is missing and then adds the columns it needs, so
-- the files may run in any order.

ALTER TABLE articol ADD COLUMN IF NOT EXISTS cod_art                    varchar(20);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS proc_tva                   numeric(5,2);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS da_nu_stocabil             boolean;
ALTER TABLE articol ADD COLUMN IF NOT EXISTS cod_bare                   varchar(50);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS pret_vanz_lei              numeric(18,4);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS um                         varchar(10);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS producator                 varchar(100);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS cod_la_producator          varchar(50);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS grupa_articol              varchar(50);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS conts_cump                 varchar(7);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS conta_cump                 varchar(25);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS conts_chelt                varchar(7);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS conta_chelt                varchar(25);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS conts_venit                varchar(7);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS conta_venit                varchar(25);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS da_nu_discount             boolean;
ALTER TABLE articol ADD COLUMN IF NOT EXISTS da_nu_avans                boolean;
ALTER TABLE articol ADD COLUMN IF NOT EXISTS da_nu_operatie             boolean;
ALTER TABLE articol ADD COLUMN IF NOT EXISTS da_nu_produs_finit         boolean;
ALTER TABLE articol ADD COLUMN IF NOT EXISTS da_nu_component            boolean;
ALTER TABLE articol ADD COLUMN IF NOT EXISTS da_nu_semifabricat         boolean;
ALTER TABLE articol ADD COLUMN IF NOT EXISTS magazie_implicita_lansare  varchar(5);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS moneda                     varchar(3);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS pret_intrare_lei           numeric(18,4);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS pret_fara_adaos_lei        numeric(18,4);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS pret_intrare_mon           numeric(18,4);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS pret_vanz_mon              numeric(18,4);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS pret_fara_adaos_mon        numeric(18,4);
ALTER TABLE articol ADD COLUMN IF NOT EXISTS emitent                    varchar(100);

CREATE TABLE IF NOT EXISTS partener (
    partener varchar(100) PRIMARY KEY
);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS data_ins                        date NOT NULL DEFAULT current_date;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS discontinued                    boolean NOT NULL DEFAULT false;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS cod_cci                         varchar(20);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS da_nu_client                    boolean;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS da_nu_furnizor                  boolean;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS reg_comert_jud                  varchar(5);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS reg_comert_nr                   varchar(7);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS reg_comert_data                 date;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS tara                            varchar(3);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS localit                         varchar(30);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS adresa                          varchar(100);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS telefon                         varchar(50);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS email_adr                       varchar(100);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS atribut_fiscal                  varchar(3);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS da_nu_asigurator                boolean;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS da_nu_intermed_fin              boolean;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS da_nu_bugetar                   boolean;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS da_nu_destinatar                boolean;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS da_nu_persoana_juridica         boolean;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS da_nu_deb_cred                  boolean;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS da_nu_producator                boolean;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS da_nu_benef_taxe                boolean;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS da_nu_nec_aprov_st              boolean;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS da_nu_holding                   boolean;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS gr_partener                     varchar(20);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS web_adr                         varchar(50);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS nr_zile_scadenta_default        integer;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS moneda_default                  varchar(3);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS cod_eu_la_partener              varchar(20);
ALTER TABLE partener ADD COLUMN IF NOT EXISTS limita_creditare_la_client      double precision;
ALTER TABLE partener ADD COLUMN IF NOT EXISTS limita_creditare_de_la_furnizor double precision;

-- Creates the articles of the work table temp_import_articole_excel (one text
-- column per spreadsheet column, named after its header) for the user
-- pemitent. Columns named like a column of articol are taken, cast to that
-- column's type; the others are ignored. Rows without a name and names that
-- already exist are skipped; a value of the wrong type fails the whole call.
-- Returns whether any article was created.
CREATE OR REPLACE FUNCTION o_import_articole_excel(pemitent text)
RETURNS boolean
LANGUAGE plpgsql
AS $$
DECLARE
    v_cols   text := '';
    v_vals   text := '';
    v_count  bigint;
    r        record;
BEGIN
    IF to_regclass('temp_import_articole_excel') IS NULL THEN
        RAISE EXCEPTION 'Tabela temp_import_articole_excel nu exista: importati intai fisierul Excel.';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_attribute
                    WHERE attrelid = 'temp_import_articole_excel'::regclass
                      AND attname = 'articol' AND NOT attisdropped) THEN
        RAISE EXCEPTION 'Fisierul nu are coloana articol.';
    END IF;
    FOR r IN
        SELECT a.attname, format_type(a.atttypid, a.atttypmod) AS typ, t.typname
          FROM pg_attribute a
          JOIN pg_type t ON t.oid = a.atttypid
         WHERE a.attrelid = 'articol'::regclass AND a.attnum > 0 AND NOT a.attisdropped
           AND a.attname <> 'emitent'
           AND a.attname IN (SELECT attname FROM pg_attribute
                              WHERE attrelid = 'temp_import_articole_excel'::regclass
                                AND attnum > 0 AND NOT attisdropped)
         ORDER BY a.attnum
    LOOP
        v_cols := v_cols || quote_ident(r.attname) || ', ';
        IF r.attname = 'articol' OR r.attname = 'producator' THEN
            v_vals := v_vals || format('trim(%I)::%s, ', r.attname, r.typ);
        ELSIF r.typname = 'bool' AND r.attname LIKE 'da\_nu\_%' AND r.attname <> 'da_nu_stocabil' THEN
            v_vals := v_vals || format('coalesce(nullif(trim(%I), '''')::boolean, false), ', r.attname);
        ELSE
            v_vals := v_vals || format('nullif(trim(%I), '''')::%s, ', r.attname, r.typ);
        END IF;
    END LOOP;
    EXECUTE format(
        'INSERT INTO articol (%s emitent)
         SELECT DISTINCT ON (trim(articol)) %s $1
           FROM temp_import_articole_excel
          WHERE nullif(trim(articol), '''') IS NOT NULL
            AND NOT EXISTS (SELECT 1 FROM articol x WHERE x.articol = trim(temp_import_articole_excel.articol))',
        v_cols, v_vals)
    USING pemitent;
    GET DIAGNOSTICS v_count = ROW_COUNT;
    RETURN v_count > 0;
END;
$$;
