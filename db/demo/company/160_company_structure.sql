-- Demo structure of the own company: ANA has no right to change work points
-- and may not see one bank account; one asset has left use.

INSERT INTO tip_punct_lucru (tip_punct_lucru, discontinued) VALUES
    ('Sediu', false), ('Depozit', false), ('Chioșc', true);

INSERT INTO eu_punct_lucru_perioade_covid (eu_punct_lucru, data_incep_covid, data_sf_covid, emitent) VALUES
    ('SEDIU', '2020-03-16', '2020-05-14', 'KWR');

INSERT INTO eu_banca (banca, cont_banca, moneda, da_nu_implicit, conts, conta, jurnal, eu_punct_lucru,
                      nr_zile_medie_an_default, zile_decalaj_dobinda_finala) VALUES
    ('Banca Transilvania', 'RO49AAAA1B31007593840000', 'Lei', true,  NULL, NULL, 'JB', 'SEDIU',    360, 0),
    ('Banca Transilvania', 'RO66BACX0000001234567890', 'EUR', false, NULL, NULL, 'JB', 'SEDIU',    365, 1),
    ('BCR',                'RO09BCYP0000001234567890', 'Lei', false, NULL, NULL, 'JB', 'DEPOZIT1', 360, -1);

INSERT INTO emitent_eu_banca_interzis (emitent, banca, cont_banca) VALUES
    ('ANA', 'Banca Transilvania', 'RO66BACX0000001234567890')
ON CONFLICT DO NOTHING;

INSERT INTO casa (casa, moneda, jurnal, eu_punct_lucru, discontinued) VALUES
    ('Casa sediu',   'Lei', 'JC', 'SEDIU',    false),
    ('Casa depozit', 'Lei', 'JC', 'DEPOZIT1', false),
    ('Casa veche',   'EUR', NULL, NULL,       true);

INSERT INTO tip_mag (tip_mag, discontinued) VALUES
    ('Marfuri', false), ('Materii prime', false), ('Consignație', true);

INSERT INTO loc (loc, eu_punct_lucru, loc_sup, loc_detalii, discontinued) VALUES
    ('Producție', 'SEDIU', NULL, 'Hala principală', false),
    ('Atelier 1', 'SEDIU', 'Producție', NULL, false),
    ('Birou vechi', NULL, NULL, NULL, true);

INSERT INTO eu_cifra_afaceri (data_schimbare_plafon, da_nu_tva_la_incasare, cifra_afaceri) VALUES
    ('2023-01-01', true,  2100000),
    ('2024-01-01', false, 5200000);

INSERT INTO tip_obiect_urm_chelt (tip_obiect_urm_chelt, den_tip_obiect_urm_chekt, tarif, moneda) VALUES
    ('Utilaj', 'Utilaje de producție', 120.5, 'Lei'),
    ('Auto',   'Autovehicule',         0.85,  'Lei');

INSERT INTO tip_obiect_urm_chelt_grupa (tip_obiect_urm_chelt_grupa) VALUES ('Producție'), ('Transport');
INSERT INTO tip_obiect_urm_chelt_subgrupa (tip_obiect_urm_chelt_subgrupa) VALUES ('Strunguri'), ('Camioane');

INSERT INTO mifix (nr_inv, den_mif, gr_mif, stare_mif, respons_mif, data_doc_ies, tip_doc_ies, nr_doc_ies) VALUES
    (9223372036854775807, 'Strung CNC',      '2', 'In functiune', 'KWR', NULL, NULL, NULL),
    (1000000000000000001, 'Camion 7.5t',     '2', 'In functiune', 'ANA', NULL, NULL, NULL),
    (42,                  'Autoturism vechi', '2', 'Casat',        NULL,  '2023-06-30', 'PVC', 'PV-12');

INSERT INTO obiect_urm_chelt (nr_obiect, tip_obiect_urm_chelt, tip_obiect_urm_chelt_grupa,
                              tip_obiect_urm_chelt_subgrupa, loc, nr_inv, den_obiect, tarif) VALUES
    ('OB-1', 'Utilaj', 'Producție', 'Strunguri', 'Atelier 1', 9223372036854775807, 'Strung CNC atelier', 120.5);

INSERT INTO gr_partener (gr_partener, gr_partener_den, gr_partener_sup, discontinued) VALUES
    ('Clienți',     'Toți clienții',      NULL,      false),
    ('En-gros',     'Clienți en-gros',    'Clienți', false),
    ('Retail',      'Clienți retail',     'Clienți', false),
    ('Grupă veche', NULL,                 NULL,      true);

INSERT INTO tip_dealer (tip_dealer, proc_dealer, tip_politica_pret, discontinued) VALUES
    ('Distribuitor', 5, 'P1', false), ('Revânzător', 2.5, 'P2', false);

INSERT INTO tip_benef_taxe (tip_benef_taxe) VALUES ('Persoană fizică'), ('Persoană juridică');

INSERT INTO mod_livrare_marfa (mod_livrare_marfa, discontinued) VALUES
    ('Curier', false), ('Ridicare personală', false), ('Poștă', true);

INSERT INTO politica_pret (politica_pret, politica_pret_den) VALUES
    ('P1', 'Preț de listă'), ('P2', 'Preț en-gros'), ('P3', 'Preț promoțional');

INSERT INTO comis_volum_vinz_client (comis_volum_vinz_client, proc_comis) VALUES
    ('Sub 10000', 1), ('Peste 10000', 2.5);

INSERT INTO comis_nr_zile_int (nr_zile_int, proc_comis) VALUES (0, 3), (30, 1.5), (60, 0);

INSERT INTO tip_transfer_marfa (tip_transfer_marfa) VALUES ('Intre gestiuni'), ('Intre puncte de lucru');
