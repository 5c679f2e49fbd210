-- Internal orders (reservations in travel-agency use), their groups and the
-- reservations' to-do lists; the tables the report filters read; the flight
-- schedule import's server function.

-- The report periods: exactly one row, read by the reports' views.
DELETE FROM data_list d
 WHERE d.ctid <> (SELECT min(ctid) FROM data_list);
INSERT INTO data_list (data_incep, data_sf)
SELECT date_trunc('month', current_date)::date, current_date
 WHERE NOT EXISTS (SELECT 1 FROM data_list);
CREATE UNIQUE INDEX IF NOT EXISTS data_list_one_row ON data_list ((true));

-- Old partner codes mapped onto new ones; the new partners double as the
-- groups of some reports.
CREATE TABLE IF NOT EXISTS partener_conversie (
    partener_vechi  varchar(100) PRIMARY KEY,
    partener_nou    varchar(100) NOT NULL
);

CREATE TABLE IF NOT EXISTS grupa_articol (
    grupa_articol      varchar(50) PRIMARY KEY,
    grupa_articol_sup  varchar(50),
    discontinued       boolean NOT NULL DEFAULT false,
    CHECK (grupa_articol_sup IS DISTINCT FROM grupa_articol)
);

CREATE TABLE IF NOT EXISTS gr_com_int (
    gr_com_int    varchar(20) PRIMARY KEY,
    discontinued  boolean NOT NULL DEFAULT false
);

CREATE TABLE IF NOT EXISTS to_do_list_mod_transport (
    to_do_list_mod_transport  varchar(30) PRIMARY KEY,
    discontinued              boolean NOT NULL DEFAULT false
);

-- Destination columns carry no reference to gr_com_int: the destination
-- correction writes whatever group the user types.
CREATE TABLE IF NOT EXISTS com_int (
    com_int  varchar(25) PRIMARY KEY
);
ALTER TABLE com_int
    ADD COLUMN IF NOT EXISTS com_int_sup                      varchar(25),
    ADD COLUMN IF NOT EXISTS den_comanda                      varchar(250),
    ADD COLUMN IF NOT EXISTS partener                         varchar(100),
    ADD COLUMN IF NOT EXISTS data_incep                       date,
    ADD COLUMN IF NOT EXISTS data_sf                          date,
    ADD COLUMN IF NOT EXISTS data_sf_estimata                 date,
    ADD COLUMN IF NOT EXISTS data_sf_initiala                 date,
    ADD COLUMN IF NOT EXISTS data_emitere                     date,
    ADD COLUMN IF NOT EXISTS data_confirmare_decont           timestamp,
    ADD COLUMN IF NOT EXISTS cant_lans                        numeric(19,4),
    ADD COLUMN IF NOT EXISTS val_comanda                      numeric(19,4),
    ADD COLUMN IF NOT EXISTS moneda                           varchar(3),
    ADD COLUMN IF NOT EXISTS nr_ore_manopera                  numeric(19,4),
    ADD COLUMN IF NOT EXISTS coef_pret                        numeric(19,4),
    ADD COLUMN IF NOT EXISTS da_nu_regie                      boolean NOT NULL DEFAULT false,
    ADD COLUMN IF NOT EXISTS proc_regie_controlat             numeric(19,5),
    ADD COLUMN IF NOT EXISTS da_nu_in_postcalcul              boolean NOT NULL DEFAULT false,
    ADD COLUMN IF NOT EXISTS eu_punct_lucru                   varchar(50),
    ADD COLUMN IF NOT EXISTS loc                              varchar(25),
    ADD COLUMN IF NOT EXISTS fire_order                       integer,
    ADD COLUMN IF NOT EXISTS tip_centru_cost                  varchar(10),
    ADD COLUMN IF NOT EXISTS conts_gest                       varchar(7),
    ADD COLUMN IF NOT EXISTS conta_gest                       varchar(25),
    ADD COLUMN IF NOT EXISTS stare_aproviz                    varchar(15),
    ADD COLUMN IF NOT EXISTS obs_aproviz                      varchar(1000),
    ADD COLUMN IF NOT EXISTS id_auto                          varchar(25),
    ADD COLUMN IF NOT EXISTS km_bord                          integer,
    ADD COLUMN IF NOT EXISTS da_nu_returnare_piese_inlocuite  boolean NOT NULL DEFAULT false,
    ADD COLUMN IF NOT EXISTS gr_com_int                       varchar(20),
    ADD COLUMN IF NOT EXISTS tip_com_int                      varchar(20),
    ADD COLUMN IF NOT EXISTS emitent_com_int                  varchar(100),
    ADD COLUMN IF NOT EXISTS da_nu_voucher                    boolean NOT NULL DEFAULT false,
    ADD COLUMN IF NOT EXISTS tara_destinatie                  text,
    ADD COLUMN IF NOT EXISTS oras_destinatie                  text,
    ADD COLUMN IF NOT EXISTS tara_plecare                     text,
    ADD COLUMN IF NOT EXISTS oras_plecare                     text,
    ADD COLUMN IF NOT EXISTS nume_hotel                       text,
    ADD COLUMN IF NOT EXISTS aeroport_plecare                 varchar(10),
    ADD COLUMN IF NOT EXISTS aeroport_destinatie              varchar(10),
    ADD COLUMN IF NOT EXISTS ora_plecare                      varchar(5),
    ADD COLUMN IF NOT EXISTS ora_sosire                       varchar(5),
    ADD COLUMN IF NOT EXISTS zi_din_saptamana                 varchar(10),
    ADD COLUMN IF NOT EXISTS to_do_list_mod_transport         varchar(30),
    ADD COLUMN IF NOT EXISTS discontinued                     boolean NOT NULL DEFAULT false,
    ADD COLUMN IF NOT EXISTS data_export                      timestamp,
    ADD COLUMN IF NOT EXISTS data_import                      timestamp;

-- The operations a reservation may need, in their order (scv).
CREATE TABLE IF NOT EXISTS to_do_list_tip_op_rezervare (
    operatie                    varchar(100) PRIMARY KEY,
    scv                         integer,
    da_nu_operatie_principala   boolean NOT NULL DEFAULT false,
    nr_zile_fata_de_referinta   integer,
    da_nu_referinta_data_incep  boolean,
    to_do_list_mod_transport    varchar(30)
);

-- A reservation's to-do list; id only identifies a row for editing.
CREATE TABLE IF NOT EXISTS to_do_list_ag_turism_rezervare (
    id                     bigserial PRIMARY KEY,
    com_int                varchar(25) NOT NULL REFERENCES com_int ON UPDATE CASCADE ON DELETE CASCADE,
    operatie               varchar(100) NOT NULL,
    data_limita_rezolvare  date NOT NULL,
    data_rezolvare         timestamp,
    agent_rezolvat         varchar(100),
    obs                    text
);
CREATE INDEX IF NOT EXISTS to_do_list_ag_turism_rezervare_com_int
    ON to_do_list_ag_turism_rezervare (com_int);

-- Turns the rows of the work table acurse_avion (zi, avion, nrcursa, ruta,
-- plecare, sosire: all text) into orders of pemitent, one per flight:
-- "<nrcursa> <zi>" (date yyyy-mm-dd), route "FROM-TO". A row without a
-- flight number, a day that is no date or a route without both airports
-- raises, and nothing is inserted.
CREATE OR REPLACE FUNCTION o_tarvelon_import_curse_avion(pemitent text)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    r       record;
    v_zi    date;
    v_from  text;
    v_to    text;
    n       integer := 0;
BEGIN
    IF to_regclass('acurse_avion') IS NULL THEN
        RAISE EXCEPTION 'Tabela acurse_avion nu exista: incarcati intai fisierul.';
    END IF;
    FOR r IN SELECT * FROM acurse_avion ORDER BY zi, nrcursa LOOP
        IF coalesce(trim(r.nrcursa), '') = '' THEN
            RAISE EXCEPTION 'Cursa fara numar (zi %, ruta %).', coalesce(r.zi, '-'), coalesce(r.ruta, '-');
        END IF;
        BEGIN
            v_zi := r.zi::date;
        EXCEPTION WHEN others THEN
            RAISE EXCEPTION 'Cursa %: ziua "%" nu este o data.', r.nrcursa, coalesce(r.zi, '');
        END;
        v_from := nullif(trim(split_part(coalesce(r.ruta, ''), '-', 1)), '');
        v_to   := nullif(trim(split_part(coalesce(r.ruta, ''), '-', 2)), '');
        IF v_from IS NULL OR v_to IS NULL THEN
            RAISE EXCEPTION 'Cursa %: ruta "%" nu are forma PLECARE-DESTINATIE.', r.nrcursa, coalesce(r.ruta, '');
        END IF;
        INSERT INTO com_int (com_int, den_comanda, data_incep, data_sf, aeroport_plecare, aeroport_destinatie,
                             ora_plecare, ora_sosire, zi_din_saptamana, emitent_com_int, data_emitere)
        VALUES (left(trim(r.nrcursa) || ' ' || to_char(v_zi, 'YYYY-MM-DD'), 25),
                left('Cursa ' || trim(r.nrcursa) || ' ' || coalesce(r.avion, ''), 250),
                v_zi, v_zi, left(v_from, 10), left(v_to, 10),
                left(r.plecare, 5), left(r.sosire, 5), left(to_char(v_zi, 'FMDay'), 10), pemitent, current_date);
        n := n + 1;
    END LOOP;
    RETURN n;
END $$;
