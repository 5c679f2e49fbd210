-- B2B accounts of the demo partners (one for a whole partner, two limited
-- to a work point) and the column visibility of two roles.

-- the work points the accounts name, as the partner details' demo has them
INSERT INTO partener_punct_lucru (partener, partener_punct_lucru, localit_punct_lucru, adresa_punct_lucru,
                                  discontinued) VALUES
    ('Alfa Distribuție SRL', 'Depozit Militari', 'Bucuresti', 'Bd. Iuliu Maniu 7', false),
    ('Alfa Distribuție SRL', 'Magazin Centru',   'Bucuresti', 'Str. Lipscani 12',  false),
    ('Beta Construct SA',    'Șantier Nord',     'Ploiesti',  'Str. Găgeni 101',   false)
ON CONFLICT DO NOTHING;
INSERT INTO user_ext (partener, user_ext, p, partener_punct_lucru) VALUES
    ('Alfa Distribuție SRL', 'alfa.b2b',      'Alfa#2024', NULL),
    ('Alfa Distribuție SRL', 'alfa.militari', 'Mil!2024',  'Depozit Militari'),
    ('Beta Construct SA',    'beta.nord',     'Nord-77',   'Șantier Nord')
ON CONFLICT DO NOTHING;

INSERT INTO rol_win (rol_win, rol_win_den) VALUES
    ('DEPOZIT', 'Depozit si receptie')
ON CONFLICT DO NOTHING;

INSERT INTO rol_forma_tabela_col (rol_win, forma_win, tabela, coloana, vizibil) VALUES
    ('VANZARI', 'frmFactura', 'doc_poz', 'pret_achizitie', false),
    ('VANZARI', 'frmFactura', 'doc_poz', 'adaos',          false),
    ('VANZARI', 'frmFactura', 'doc',     'obs_txt',        true),
    ('VANZARI', 'frmNir',     'doc_poz', 'pret_achizitie', true),
    ('DEPOZIT', 'frmNir',     'doc_poz', 'pret_vanzare',   false)
ON CONFLICT DO NOTHING;

UPDATE emitent SET rol_win = 'VANZARI' WHERE emitent = 'ANA' AND rol_win IS NULL;
