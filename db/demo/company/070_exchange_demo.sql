-- Demo exchange: the order of exchanged tables and a day's documents
-- (a receipt, an invoice that sold from it, the cash receipt for the
-- invoice and an order) not exported yet.

INSERT INTO import_ordine_tabele (nume_tabela, scv, da_nu_eroare_insert) VALUES
    ('localit',               10, false),
    ('articol',               20, false),
    ('doc',                   30, true),
    ('doc_poz',               40, true),
    ('doc_fin',               50, true),
    ('doc_creare',            60, true),
    ('nir_poz_doc_sursa_poz', 70, true),
    ('doc_poz_stoc',          80, true),
    ('actiuni_baza_date',     90, true);

INSERT INTO tip_doc (tip_doc, den_tip_doc, tip_doc_fel, stoc_intrare, stoc_iesire,
                     incasare_b, incasare_c, plata_b, plata_c) VALUES
    ('NIR',    'Nota de receptie',        'intrare',  true,  false, false, false, false, false),
    ('FactCI', 'Factura client',          'iesire',   false, true,  false, false, false, false),
    ('BT',     'Bon de transfer',         'transfer', true,  true,  false, false, false, false),
    ('CHIT',   'Chitanta',                'incasare', false, false, false, true,  false, false),
    ('OP',     'Ordin de plata',          'plata',    false, false, false, false, true,  false),
    ('COM',    'Comanda client',          'comanda',  false, false, false, false, false, false);

INSERT INTO localit (localit, judet) VALUES
    ('Bucuresti', 'B'),
    ('Ploiesti',  'PH');

INSERT INTO articol (articol, cod_art, proc_tva, da_nu_stocabil, cod_bare, pret_vanz_lei, um, grupa_articol) VALUES
    ('Surub M6',           'S6',   19.00, true,  '5940000000011', 0.5000,  'buc', 'Feronerie'),
    ('Vopsea alba 5L',     'VA5',  19.00, true,  '5940000000028', 89.9000, 'buc', 'Vopsele'),
    ('Transport marfa',    'TRM',  19.00, false, NULL,            50.0000, 'km',  'Servicii');

INSERT INTO doc (data_doc, tip_doc, nr_doc, partener, eu_punct_lucru, emitent, magazie_dest, moneda,
                 val_mon, da_nu_scazut_total_stoc, data_stoc, data_crono, obs) VALUES
    (DATE '2025-01-15', 'NIR',    '101', 'Furnizor SA', 'SEDIU', 'KWR', 'M1',  'RON', 1400.00, true,
     TIMESTAMP '2025-01-15 10:00:00', TIMESTAMP '2025-01-15 09:55:12', 'Receptie "urgenta" <lot 7> & altele'),
    (DATE '2025-01-15', 'FactCI', '5001', 'Client SRL', 'SEDIU', 'KWR', NULL, 'RON', 289.90, true,
     TIMESTAMP '2025-01-15 12:30:00', TIMESTAMP '2025-01-15 12:29:40', E'Livrare partiala\nrest: saptamana viitoare'),
    (DATE '2025-01-15', 'CHIT',   'C12', 'Client SRL', 'SEDIU', 'KWR', NULL, 'RON', 289.90, false,
     NULL, TIMESTAMP '2025-01-15 12:45:00', 'Încasare în numerar'),
    (DATE '2025-01-15', 'COM',    'K7',  'Client SRL', 'SEDIU', 'KWR', NULL, 'RON', 500.00, false,
     NULL, TIMESTAMP '2025-01-15 08:15:00', NULL);
UPDATE doc SET data_doc_baza = DATE '2025-01-15', tip_doc_baza = 'COM', nr_doc_baza = 'K7'
 WHERE tip_doc = 'FactCI' AND nr_doc = '5001';

INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, cant_sold, pret, um) VALUES
    (DATE '2025-01-15', 'NIR',    '101',  1, 'Surub M6',        1000.0000, 996.0000, 0.4000,  'buc'),
    (DATE '2025-01-15', 'NIR',    '101',  2, 'Vopsea alba 5L',    20.0000,  17.0000, 50.0000, 'buc'),
    (DATE '2025-01-15', 'FactCI', '5001', 1, 'Surub M6',           4.0000,  NULL,    0.5000,  'buc'),
    (DATE '2025-01-15', 'FactCI', '5001', 2, 'Vopsea alba 5L',     3.0000,  NULL,    89.9000, 'buc'),
    (DATE '2025-01-15', 'FactCI', '5001', 3, 'Transport marfa',    0.4000,  NULL,    50.0000, 'km'),
    (DATE '2025-01-15', 'COM',    'K7',   1, 'Vopsea alba 5L',     5.0000,  5.0000,  100.0000,'buc');

INSERT INTO doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_com) VALUES
    (DATE '2025-01-15', 'CHIT', 'C12', DATE '2025-01-15', 'FactCI', '5001', 289.90);

INSERT INTO doc_poz_stoc (data_doc_e, tip_doc_e, nr_doc_e, scv_e, data_doc_i, tip_doc_i, nr_doc_i, scv_i, cant) VALUES
    (DATE '2025-01-15', 'FactCI', '5001', 1, DATE '2025-01-15', 'NIR', '101', 1, 4.0000),
    (DATE '2025-01-15', 'FactCI', '5001', 2, DATE '2025-01-15', 'NIR', '101', 2, 3.0000);

INSERT INTO doc_creare (data_doc, tip_doc, nr_doc, emitent, data_creare) VALUES
    (DATE '2025-01-15', 'NIR',    '101',  'KWR', TIMESTAMP '2025-01-15 09:55:12'),
    (DATE '2025-01-15', 'FactCI', '5001', 'KWR', TIMESTAMP '2025-01-15 12:29:40'),
    (DATE '2025-01-15', 'CHIT',   'C12',  'KWR', TIMESTAMP '2025-01-15 12:45:00'),
    (DATE '2025-01-15', 'COM',    'K7',   'KWR', TIMESTAMP '2025-01-15 08:15:00');
