-- Demo orders: open and closed, travel reservations with destinations to
-- correct (spelled two ways, blank, missing), their groups, transport modes
-- and to-do operations; partner conversions and article groups for the
-- report filters.

INSERT INTO gr_com_int (gr_com_int, discontinued) VALUES
    ('Productie', false), ('Turism', false), ('Vechi', true)
ON CONFLICT DO NOTHING;

INSERT INTO to_do_list_mod_transport (to_do_list_mod_transport, discontinued) VALUES
    ('Avion', false), ('Autocar', false), ('Vapor', true)
ON CONFLICT DO NOTHING;

INSERT INTO to_do_list_tip_op_rezervare (operatie, scv, da_nu_operatie_principala, nr_zile_fata_de_referinta,
                                         da_nu_referinta_data_incep, to_do_list_mod_transport) VALUES
    ('Confirmare hotel', 1, true,  -30, true,  NULL),
    ('Emitere bilete',   2, true,  -14, true,  'Avion'),
    ('Trimitere voucher', 3, false, -3, true,  NULL)
ON CONFLICT DO NOTHING;

INSERT INTO com_int (com_int, den_comanda, partener, data_incep, data_sf, gr_com_int, eu_punct_lucru,
                     emitent_com_int, tara_destinatie, oras_destinatie, to_do_list_mod_transport, discontinued) VALUES
    ('CI-2024-001', 'Linie montaj',           NULL,                   '2024-01-10', NULL,         'Productie', 'SEDIU', 'KWR', NULL,      NULL,    NULL,    false),
    ('CI-2024-002', 'Revizie utilaje',        NULL,                   '2024-02-01', '2024-03-31', 'Productie', 'SEDIU', 'KWR', NULL,      NULL,    NULL,    false),
    ('REZ-001',     'Sejur Antalya',          'Alfa Distribuție SRL', '2025-07-01', '2025-07-08', 'Turism',    NULL,    'KWR', 'Turcia',  'Antalya', 'Avion', false),
    ('REZ-002',     'Sejur Antalia',          'Beta Construct SA',    '2025-07-10', '2025-07-17', 'turism',    NULL,    'KWR', 'turcia',  'Antalia', 'Avion', false),
    ('REZ-003',     'City break',             'O''Brien Trading Ltd', '2025-09-01', NULL,         'Turism',    NULL,    'KWR', 'Italia',  '',      'Avion',   false),
    ('REZ-004',     'Circuit fara destinatie', NULL,                  '2025-10-01', NULL,         'Turism',    NULL,    'KWR', '',        '',      'Autocar', false),
    ('REZ-005',     'Rezervare anulata',      NULL,                   '2023-05-01', '2023-05-02', 'Turism',    NULL,    'KWR', NULL,      NULL,    NULL,      true),
    ('O''NEIL-1',   'Comanda cu apostrof',    NULL,                   '2024-06-01', NULL,         NULL,        NULL,    'KWR', NULL,      'Viena', NULL,      false)
ON CONFLICT DO NOTHING;

INSERT INTO to_do_list_ag_turism_rezervare (com_int, operatie, data_limita_rezolvare, data_rezolvare, agent_rezolvat)
SELECT * FROM (VALUES
    ('REZ-001', 'Confirmare hotel', DATE '2025-06-01', TIMESTAMP '2025-05-28 10:00', 'KWR'),
    ('REZ-001', 'Emitere bilete',   DATE '2025-06-17', NULL,                         NULL)) AS v
WHERE NOT EXISTS (SELECT 1 FROM to_do_list_ag_turism_rezervare);

INSERT INTO partener_conversie (partener_vechi, partener_nou) VALUES
    ('Vechi Comerț SRL', 'Alfa Distribuție SRL'),
    ('Delta_Prim SRL',   'Gamma Servicii SRL')
ON CONFLICT DO NOTHING;

INSERT INTO grupa_articol (grupa_articol, grupa_articol_sup) VALUES
    ('Materiale', NULL), ('Feronerie', 'Materiale'), ('Vopsele', 'Materiale'), ('Servicii', NULL)
ON CONFLICT DO NOTHING;
