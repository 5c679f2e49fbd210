-- Demo rows for the audit, statistics and configuration windows, dated
-- around the day the demo database is made so the default periods show them.

INSERT INTO config_vantor (id, parola_lungime_minima, parola_nr_zile_valabilitate, nr_parole_de_memorat,
                           nr_minute_pentru_login, nr_max_login_esuat, nr_minute_blocare_login_esuat,
                           parola_nr_minim_caractere_ciudate)
VALUES (1, 8, 90, 5, 15, 3, 30, 1);

INSERT INTO actiuni_gestionar (cand, cine, ce, data_doc, tip_doc, nr_doc, obs) VALUES
    (current_date - 3 + time '08:15', 'KWR', 'Blocare',   current_date - 3, 'NIR', 'AUD-101', 'inventar'),
    (current_date - 2 + time '17:40', 'KWR', 'Deblocare', current_date - 3, 'NIR', 'AUD-101', NULL),
    (current_date - 1 + time '09:05', 'ANA', 'Blocare',   current_date - 1, 'AVZ', 'AUD-102', 'livrare partiala'),
    (current_date + time '07:30',     'ANA', 'Deblocare', current_date - 1, 'AVZ', 'AUD-102', NULL);

INSERT INTO vantor_log_apl (cand, utiliz, aplic, actiune, utiliz_editat, descriere_actiune) VALUES
    (date_trunc('month', current_date) + time '08:01', 'ANA', 'System', 'in',  NULL, NULL),
    (date_trunc('month', current_date) + time '08:20', 'KWR', 'System', 'Modificare', 'ANA', 'lang: RO -> EN'),
    (date_trunc('month', current_date) + time '16:59', 'ANA', 'System', 'out', NULL, NULL);

INSERT INTO tip_doc (tip_doc, incasare_b, incasare_c, plata_b, plata_c, clasa) VALUES
    ('FCL', false, false, false, false, 'Vanzari'),
    ('NIR', false, false, false, false, 'Gestiune'),
    ('AVZ', false, false, false, false, 'Gestiune'),
    ('CHIT', false, true, false, false, 'Financiar'),
    ('OP',  false, false, true,  false, 'Financiar')
ON CONFLICT (tip_doc) DO UPDATE SET clasa = excluded.clasa;

INSERT INTO doc (data_doc, tip_doc, nr_doc, scv, partener, emitent, data_crono, reprezentind,
                 conts_doc, conta_doc, com_int, loc, activitate, ultima_modif_data, ultima_modif_emitent,
                 procedura_import) VALUES
    (current_date - 5, 'FCL', 'AUD-001', 1, 'Client Alfa SRL', 'KWR', current_date - 5 + time '10:00', NULL,
     NULL, NULL, 'CI-1', 'SEDIU', 'Comert', current_date - 4 + time '11:30', 'ANA', NULL),
    (current_date - 5, 'NIR', 'AUD-002', 1, 'Furnizor Beta SA', 'ANA', current_date - 5 + time '12:00', NULL,
     NULL, NULL, NULL, 'DEPOZIT1', 'Comert', current_date - 5 + time '12:10', 'ANA', 'import_xml'),
    (current_date - 2, 'CHIT', 'AUD-003', 1, 'Client Alfa SRL', 'KWR', current_date - 2 + time '15:00',
     'Incasare factura AUD-001', '5311', 'Casa lei', NULL, 'SEDIU', NULL, current_date - 2 + time '15:05', 'KWR', NULL),
    (current_date - 1, 'OP', 'AUD-004', 1, 'Furnizor Beta SA', 'ANA', current_date - 1 + time '09:00',
     'Plata NIR AUD-002', '5121', 'Banca lei', NULL, 'SEDIU', NULL, NULL, NULL, NULL)
ON CONFLICT DO NOTHING;

INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, conts, conta, conts_venit, conta_venit,
                     com_int, loc, lot, activitate, ultima_modif_data, ultima_modif_emitent) VALUES
    (current_date - 5, 'FCL', 'AUD-001', 1, 'Surub M8',  100, 0.45, '371', 'Marfuri', '707', 'Venituri marfuri',
     'CI-1', 'SEDIU', NULL, 'Comert', current_date - 4 + time '11:30', 'ANA'),
    (current_date - 5, 'FCL', 'AUD-001', 2, 'Piulita M8', 100, 0.20, '371', 'Marfuri', '707', 'Venituri marfuri',
     'CI-1', 'SEDIU', NULL, 'Comert', current_date - 4 + time '11:30', 'ANA'),
    (current_date - 5, 'NIR', 'AUD-002', 1, 'Vopsea alba 5L', 12, 48.50, '371', 'Marfuri', NULL, NULL,
     NULL, 'DEPOZIT1', 'L2026-07', 'Comert', current_date - 5 + time '12:10', 'ANA'),
    (current_date - 5, 'NIR', 'AUD-002', 2, 'Diluant 1L', 20, 9.90, '371', 'Marfuri', NULL, NULL,
     NULL, 'DEPOZIT1', NULL, 'Comert', NULL, NULL);

INSERT INTO doc_contare (data_doc, tip_doc, nr_doc, cont_d, cont_c, suma) VALUES
    (current_date - 5, 'FCL', 'AUD-001', '4111', '707', 65.00),
    (current_date - 5, 'FCL', 'AUD-001', '4111', '4427', 12.35),
    (current_date - 2, 'CHIT', 'AUD-003', '5311', '4111', 77.35);

INSERT INTO slv (data_slv, unde, operator, tip_slv) VALUES
    (current_date - 3 + time '18:00', 'backup/kwr1_a.backup', 'KWR', 'backup'),
    (current_date - 3 + time '18:00', 'backup/kwr1_b.backup', 'KWR', 'backup'),
    (current_date - 1 + time '19:30', 'backup/kwr1_c.backup', 'ANA', 'backup');

INSERT INTO produs (produs, den_produs, emitent, data_timp_crt) VALUES
    ('P-001', 'Raft metalic 5 polite', 'ANA', current_date - 6 + time '10:00'),
    ('P-002', 'Banc de lucru',        'ANA', current_date - 6 + time '10:00'),
    ('P-003', 'Dulap scule',          'KWR', current_date - 2 + time '14:20');

INSERT INTO lans_prod (produs, cant, emitent, data_lansare) VALUES
    ('P-001', 10, 'KWR', current_date - 4 + time '07:00'),
    ('P-002', 4,  'KWR', current_date - 4 + time '07:00');

INSERT INTO card_fidelitate (nr_card, partener, emitent, data_ins) VALUES
    ('FID-0001', 'Ion Popescu',   'ANA', current_date - 7 + time '12:00'),
    ('FID-0002', 'Maria Ionescu', 'ANA', current_date - 1 + time '16:45');

INSERT INTO actiuni_baza_date (data_actiune, actiune, emitent, eu_punct_lucru, obs) VALUES
    (current_date - 8 + time '20:00', 'Export', 'KWR', 'SEDIU', 'pachet 12'),
    (current_date - 1 + time '20:00', 'Import', 'KWR', 'DEPOZIT1', 'pachet 7');

INSERT INTO data_list (data_incep, data_sf)
SELECT date_trunc('month', current_date)::date, current_date
WHERE NOT EXISTS (SELECT 1 FROM data_list);
