-- Demo stock documents: goods received at the head office and transferred
-- to the warehouse of work point DEPOZIT1 (transfer 1001 already exported,
-- 1002 waiting for its export).

INSERT INTO um (um, den_um) VALUES ('BUC', 'bucata'), ('KG', 'kilogram'), ('L', 'litru')
ON CONFLICT DO NOTHING;

INSERT INTO magazie (magazie, den_magazie, eu_punct_lucru) VALUES
    ('MS01', 'Magazie sediu',    'SEDIU'),
    ('MD01', 'Magazie depozit',  'DEPOZIT1')
ON CONFLICT DO NOTHING;

INSERT INTO articol (articol, cod_art, um) VALUES
    ('CUI-50',  'Cui 50 mm',       'KG'),
    ('SURUB-6', 'Surub M6',        'BUC'),
    ('ULEI-1',  'Ulei hidraulic',  'L')
ON CONFLICT DO NOTHING;

INSERT INTO doc (data_doc, tip_doc, nr_doc, magazie_dest, conts_doc, conta_doc, emitent, eu_punct_lucru,
                 val_mon, data_stoc, data_export) VALUES
    ('2025-01-08', 'NIR', '501',  'MS01', '371', '401',   'KWR', 'SEDIU', 1520, '2025-01-08 09:00', NULL),
    ('2025-01-12', 'BT',  '1001', 'MD01', '371', '371.2', 'KWR', 'SEDIU', 120,  '2025-01-12 10:00', '2025-01-12 11:20:44'),
    ('2025-01-20', 'BT',  '1002', 'MD01', '371', '371.2', 'KWR', 'SEDIU', 245,  '2025-01-20 10:00', NULL)
ON CONFLICT DO NOTHING;

INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, conts, conta, um, pret, cant) VALUES
    ('2025-01-08', 'NIR', '501',  1, 'CUI-50',  '371', '371.1', 'KG',  8,    100),
    ('2025-01-08', 'NIR', '501',  2, 'SURUB-6', '371', '371.1', 'BUC', 0.35, 1000),
    ('2025-01-08', 'NIR', '501',  3, 'ULEI-1',  '371', '371.1', 'L',   21,   20),
    ('2025-01-12', 'BT',  '1001', 1, 'CUI-50',  '371', '371.2', 'KG',  8,    15),
    ('2025-01-20', 'BT',  '1002', 1, 'SURUB-6', '371', '371.2', 'BUC', 0.35, 100),
    ('2025-01-20', 'BT',  '1002', 2, 'ULEI-1',  '371', '371.2', 'L',   21,   10)
ON CONFLICT DO NOTHING;

INSERT INTO doc_poz_stoc (data_doc_e, tip_doc_e, nr_doc_e, scv_e, data_doc_i, tip_doc_i, nr_doc_i, scv_i, cant) VALUES
    ('2025-01-12', 'BT', '1001', 1, '2025-01-08', 'NIR', '501', 1, 15),
    ('2025-01-20', 'BT', '1002', 1, '2025-01-08', 'NIR', '501', 2, 100),
    ('2025-01-20', 'BT', '1002', 2, '2025-01-08', 'NIR', '501', 3, 10)
ON CONFLICT DO NOTHING;
