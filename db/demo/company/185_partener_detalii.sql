-- Demo rows of the partner detail windows, the flag tools and the statements.
INSERT INTO partener_punct_lucru (partener, partener_punct_lucru, localit_punct_lucru, adresa_punct_lucru,
                                  telefon_pl, gr_partener_pl, discontinued) VALUES
    ('Alfa Distribuție SRL', 'Depozit Militari', 'Bucuresti', 'Bd. Iuliu Maniu 7', '0213000001', 'Distribuitori', false),
    ('Alfa Distribuție SRL', 'Magazin Centru',   'Bucuresti', 'Str. Lipscani 12',  NULL,         NULL,            false),
    ('Beta Construct SA',    'Șantier Nord',     'Ploiesti',  'Str. Găgeni 101',   NULL,         NULL,            false),
    ('Beta Construct SA',    'Birou vechi',      'Ploiesti',  NULL,                NULL,         NULL,            true)
ON CONFLICT DO NOTHING;

INSERT INTO partener_contact (partener, persoana_contact, scv, telefon, functie, email_adr, partener_punct_lucru,
                              data_ins) VALUES
    ('Alfa Distribuție SRL', 'Ana Georgescu', 1, '0722111222', 'Achizitii', 'ana@alfa.example', 'Depozit Militari',
     DATE '2024-02-01'),
    ('Alfa Distribuție SRL', 'Mihai Stan',    2, '0733111222', 'Director',  NULL,               NULL,
     DATE '2024-02-01')
ON CONFLICT DO NOTHING;

INSERT INTO part_mon_conta (partener, moneda, conts_client, conta_client, conts_furn, conta_furn) VALUES
    ('Alfa Distribuție SRL', 'Lei', '4111', '4111.01', '401', '401.01')
ON CONFLICT DO NOTHING;

INSERT INTO clienti_nesolvabili (partener, obs, emitent, data_ins) VALUES
    ('Vechi Comerț SRL', 'Intarzieri repetate la plata', 'KWR', DATE '2024-09-01');

INSERT INTO partener_eu_banca (partener, banca, cont_banca) VALUES
    ('Alfa Distribuție SRL', 'Banca Transilvania', 'RO49AAAA1B31007593840000')
ON CONFLICT DO NOTHING;

INSERT INTO partener_delegat (partener, nume, ci_serie, ci_nr, ci_elib, transport_mijloc, transport_nr, parola) VALUES
    ('Alfa Distribuție SRL', 'Vasile Dinu', 'RX', '123456', 'SPCLEP Sector 6', 'Auto', 'B-10-ALF', 'delegat1')
ON CONFLICT DO NOTHING;

INSERT INTO partener_ftp_user (partener, user_name, user_pass) VALUES
    ('Alfa Distribuție SRL', 'alfa_edi', 'ftp-secret-1')
ON CONFLICT DO NOTHING;

INSERT INTO partener_cifra_afaceri (partener, data_schimbare_plafon, da_nu_tva_la_incasare, cifra_afaceri) VALUES
    ('Alfa Distribuție SRL', DATE '2024-01-01', false, 5200000),
    ('Alfa Distribuție SRL', DATE '2025-01-01', true,  3900000)
ON CONFLICT DO NOTHING;

INSERT INTO com_int (com_int, com_int_sup) VALUES
    ('CI-2025-01', NULL),
    ('CI-2025-02', 'CI-2025-01')
ON CONFLICT DO NOTHING;

-- A person flagged as a legal person, for the legal-person correction.
UPDATE partener SET da_nu_persoana_juridica = true WHERE partener = 'Popescu Ion';

-- Statements of a demo partner: two invoices (one in euro), a receipt on
-- the first, and the articles delivered.
INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, eu_punct_lucru, emitent, moneda, curs, val_mon,
                 data_scadenta, da_nu_tva_la_incasare, data_emitere, obs_txt, com_int) VALUES
    (DATE '2025-02-03', 'FactCI', '6001', 'Alfa Distribuție SRL', 'SEDIU', 'KWR', 'Lei', 1,      1190.00,
     DATE '2025-03-05', false, DATE '2025-02-03', 'Livrare februarie', 'CI-2025-01'),
    (DATE '2025-02-10', 'FactCI', '6002', 'Alfa Distribuție SRL', 'SEDIU', 'KWR', 'EUR', 4.9750, 100.00,
     DATE '2025-03-12', false, DATE '2025-02-10', NULL, NULL),
    (DATE '2025-02-20', 'CHIT',   'C31',  'Alfa Distribuție SRL', 'SEDIU', 'KWR', 'Lei', 1,      500.00,
     NULL, NULL, DATE '2025-02-20', NULL, NULL)
ON CONFLICT DO NOTHING;

INSERT INTO doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com) VALUES
    (DATE '2025-02-20', 'CHIT', 'C31', DATE '2025-02-03', 'FactCI', '6001', 500.00)
ON CONFLICT DO NOTHING;

INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, um) VALUES
    (DATE '2025-02-03', 'FactCI', '6001', 1, 'Vopsea alba 5L', 10, 89.9000, 'buc'),
    (DATE '2025-02-03', 'FactCI', '6001', 2, 'Transport marfa', 2, 50.0000, 'km'),
    (DATE '2025-02-10', 'FactCI', '6002', 1, 'Surub M6',       200, 0.5000,  'buc')
ON CONFLICT DO NOTHING;
