-- Demo company: languages, own company, work points, users and the
-- menu of the administration console.

INSERT INTO lang (lang, den_lang, da_nu_traducere_articol) VALUES
    ('RO', 'Romana',  false),
    ('EN', 'English', true),
    ('DE', 'Deutsch', false);   -- no captions yet: everything shows in Romanian

INSERT INTO aplicatie (aplicatie, descriere) VALUES
    ('System',        'Administrare sistem'),
    ('Vanzari',       'Vanzari si facturare'),
    ('Gestiune',      'Stocuri si gestiuni'),
    ('Contabilitate', 'Contabilitate financiara');

INSERT INTO eu (eu, den_eu, cod_cci, nr_reg_com, localit, adresa, jas_ip, jas_ip_ext) VALUES
    ('KWR DEMO', 'KWR Demo SRL', 'KWRDEMO', 'J40/0000/2020', 'Bucuresti',
     'Str. Exemplului nr. 1', '10.0.0.5', 'reports.example.com');

INSERT INTO eu_punct_lucru (eu_punct_lucru, den_eu_punct_lucru, localit, adresa_punct_lucru,
                            da_nu_pret_pe_punct_lucru, eu_punct_lucru_procesare, discontinued) VALUES
    ('SEDIU',    'Sediu central', 'Bucuresti', 'Str. Exemplului nr. 1',  false, NULL,    false),
    ('DEPOZIT1', 'Depozit Nord',  'Ploiesti',  'Soseaua Depozitelor 7',  true,  'SEDIU', false);

INSERT INTO emitent (emitent, operator_parola, lang, eu_punct_lucru,
                     este_emitent, este_operator, este_comisionar, este_sofer,
                     da_nu_schimbare_pl, da_nu_adaugare_partener, da_nu_adaugare_articol,
                     da_nu_acces_la_politica_pret, da_nu_modif_data_listare, da_nu_acces_limita_creditare,
                     prez_of_stoc_fact_cl, prez_of_stoc_av_exp, prez_of_stoc_bte, prez_of_stoc_bc,
                     pret_fact_cl_cu_tva, da_nu_fact_pe_calc, da_nu_modif_nr_fact_pe_calc,
                     da_nu_fact_autocopy, da_nu_aviz_autocopy, da_nu_fact_ci_rosu, da_nu_generare_op,
                     vede_pret_stoc, da_nu_modif_data_livrare, da_nu_stoc_scad_anul,
                     nr_zile_prezentare_doc, data_ins, discontinued, moneda, em_email_adr) VALUES
    ('KWR',   'kqz',    'RO', 'SEDIU',
     true,  true,  false, false,
     true,  true,  true,
     true,  true,  true,
     false, false, false, false,
     false, false, true,
     false, false, false, true,
     true,  true,  false,
     1, DATE '2020-01-06', false, 'RON', 'admin@example.com'),
    ('ANA',   'ana123', 'EN', NULL,
     false, true,  false, false,
     false, true,  true,
     true,  false, true,
     false, false, false, false,
     false, false, true,
     false, false, false, false,
     false, false, false,
     1, DATE '2023-03-01', false, 'RON', 'ana@example.com'),
    ('VECHI', 'vechi1', 'RO', 'DEPOZIT1',
     false, true,  false, false,
     false, false, false,
     false, false, false,
     false, false, false, false,
     false, false, false,
     false, false, false, false,
     false, false, false,
     1, DATE '2019-05-15', true, 'RON', NULL);

INSERT INTO config_kwr (id, da_nu_ssl, ip_kwr_gen, port_kwr_gen, versiune_kwr, da_nu_vantor)
VALUES (1, false, 'gen.example.com', '5432', '2025.1', false);

-- Menu of the console. Codes of the leaves are what the console dispatches
-- on; branches only group them. scv orders siblings.
INSERT INTO menukwr (aplicatie, menukwr, aplicatie_sup, menukwr_sup, scv) VALUES
    ('System', 'Utilizatori si drepturi',            NULL,     NULL,                       10),
    ('System', 'Utilizatori',                        'System', 'Utilizatori si drepturi',  10),
    ('System', 'Utilizatori B2B',                    'System', 'Utilizatori si drepturi',  20),
    ('System', 'Drepturi Detaliate',                 'System', 'Utilizatori si drepturi',  30),
    ('System', 'Personalizare Preluare Documente',   'System', 'Utilizatori si drepturi',  40),

    ('System', 'Configurare',                        NULL,     NULL,                       20),
    ('System', 'Configurare KWR',                    'System', 'Configurare',              10),
    ('System', 'Schema Name',                        'System', 'Configurare',              20),

    ('System', 'Jurnale si monitorizare',            NULL,     NULL,                       30),
    ('System', 'Vantor',                             'System', 'Jurnale si monitorizare',  10),
    ('System', 'Actiuni',                            'System', 'Jurnale si monitorizare',  20),
    ('System', 'Analiza Modificari in Baza de Date', 'System', 'Jurnale si monitorizare',  30),
    ('System', 'Blocari/Deblocari Gestionari',       'System', 'Jurnale si monitorizare',  40),
    ('System', 'Monitorizare utilizatori',           'System', 'Jurnale si monitorizare',  50),
    ('System', 'Statistici Useri',                   'System', 'Monitorizare utilizatori', 10),
    ('System', 'Activitate Useri',                   'System', 'Monitorizare utilizatori', 20),

    ('System', 'Salvari',                            NULL,     NULL,                       40),
    ('System', 'Backup',                             'System', 'Salvari',                  10),
    ('System', 'TestareBackup',                      'System', 'Salvari',                  20),

    ('System', 'Schimb de date',                     NULL,     NULL,                       50),
    ('System', 'Puncte de lucru',                    'System', 'Schimb de date',           10),
    ('System', 'Export',                             'System', 'Puncte de lucru',          10),
    ('System', 'Import',                             'System', 'Puncte de lucru',          20),
    ('System', 'Bonuri de transfer',                 'System', 'Schimb de date',           20),
    ('System', 'Export BT',                          'System', 'Bonuri de transfer',       10),
    ('System', 'Import BT',                          'System', 'Bonuri de transfer',       20),
    ('System', 'Export Data',                        'System', 'Schimb de date',           30),

    ('System', 'Importuri',                          NULL,     NULL,                       60),
    ('System', 'Articol',                            'System', 'Importuri',                10),
    ('System', 'Articol (nou)',                      'System', 'Importuri',                20),
    ('System', 'Partener',                           'System', 'Importuri',                30),

    ('System', 'AutoUpdate',                         NULL,     NULL,                       70);

-- English captions. They must stay unique across the whole menu: the tree is
-- built by caption. Romanian has no rows and shows the codes.
INSERT INTO menukwr_lang (menukwr, aplicatie, lang, menukwr_lang) VALUES
    ('Utilizatori si drepturi',            'System', 'EN', 'Users and rights'),
    ('Utilizatori',                        'System', 'EN', 'Users'),
    ('Utilizatori B2B',                    'System', 'EN', 'B2B users'),
    ('Drepturi Detaliate',                 'System', 'EN', 'Menu rights'),
    ('Personalizare Preluare Documente',   'System', 'EN', 'Column visibility per role'),
    ('Configurare',                        'System', 'EN', 'Configuration'),
    ('Configurare KWR',                    'System', 'EN', 'General settings'),
    ('Schema Name',                        'System', 'EN', 'Company schemas'),
    ('Jurnale si monitorizare',            'System', 'EN', 'Logs and monitoring'),
    ('Vantor',                             'System', 'EN', 'Administrative log'),
    ('Actiuni',                            'System', 'EN', 'Database actions'),
    ('Analiza Modificari in Baza de Date', 'System', 'EN', 'Modified document lines'),
    ('Blocari/Deblocari Gestionari',       'System', 'EN', 'Store-keeper locks'),
    ('Monitorizare utilizatori',           'System', 'EN', 'User monitoring'),
    ('Statistici Useri',                   'System', 'EN', 'User statistics'),
    ('Activitate Useri',                   'System', 'EN', 'Live connections'),
    ('Salvari',                            'System', 'EN', 'Backups'),
    ('Backup',                             'System', 'EN', 'Database backup'),
    ('TestareBackup',                      'System', 'EN', 'Backup check'),
    ('Schimb de date',                     'System', 'EN', 'Data exchange'),
    ('Puncte de lucru',                    'System', 'EN', 'Work points'),
    ('Export',                             'System', 'EN', 'Work-point export'),
    ('Import',                             'System', 'EN', 'Work-point import'),
    ('Bonuri de transfer',                 'System', 'EN', 'Transfer documents'),
    ('Export BT',                          'System', 'EN', 'Transfer export'),
    ('Import BT',                          'System', 'EN', 'Transfer import'),
    ('Export Data',                        'System', 'EN', 'Table viewer'),
    ('Importuri',                          'System', 'EN', 'Spreadsheet imports'),
    ('Articol',                            'System', 'EN', 'Articles'),
    ('Articol (nou)',                      'System', 'EN', 'Articles (bulk)'),
    ('Partener',                           'System', 'EN', 'Partners'),
    ('AutoUpdate',                         'System', 'EN', 'AutoUpdate');

-- KWR sees the whole console.
INSERT INTO emitent_menukwr (emitent, aplicatie, menukwr)
SELECT 'KWR', aplicatie, menukwr FROM menukwr WHERE aplicatie = 'System';

-- ANA watches the logs and may update the programs.
INSERT INTO emitent_menukwr (emitent, aplicatie, menukwr) VALUES
    ('ANA', 'System', 'Jurnale si monitorizare'),
    ('ANA', 'System', 'Vantor'),
    ('ANA', 'System', 'Actiuni'),
    ('ANA', 'System', 'Analiza Modificari in Baza de Date'),
    ('ANA', 'System', 'Blocari/Deblocari Gestionari'),
    ('ANA', 'System', 'Monitorizare utilizatori'),
    ('ANA', 'System', 'Statistici Useri'),
    ('ANA', 'System', 'Activitate Useri'),
    ('ANA', 'System', 'AutoUpdate');

-- English captions of the nomenclature windows (keys lower-cased).
INSERT INTO den_frm_lang (lang, den, den_lang) VALUES
    ('EN', 'utilizatori',              'Users'),
    ('EN', 'inactiv',                  'Inactive'),
    ('EN', 'localitate',               'Locality'),
    ('EN', 'banca',                    'Bank'),
    ('EN', 'contbanca',                'Bank account'),
    ('EN', 'moneda',                   'Currency'),
    ('EN', 'eupunctlucru',             'Work point'),
    ('EN', '&deschide',                '&Open'),
    ('EN', 'e&xportgrid',              'E&xport grid'),
    ('EN', 'ultimul fisier exportat:', 'Last exported file:'),
    ('EN', 'cauta',                    'Search');

-- A little history for the log views.
INSERT INTO vantor_log_apl (cand, utiliz, aplic, actiune, utiliz_editat) VALUES
    (TIMESTAMP '2025-01-13 08:02:11', 'KWR', 'System', 'in',                  NULL),
    (TIMESTAMP '2025-01-13 08:05:40', 'KWR', 'System', 'adaugare utilizator', 'ANA'),
    (TIMESTAMP '2025-01-13 08:06:02', 'KWR', 'System', 'schimbare stare utilizator', 'VECHI'),
    (TIMESTAMP '2025-01-13 08:10:27', 'KWR', 'System', 'out',                 NULL),
    (TIMESTAMP '2025-01-14 09:15:00', 'ANA', 'System', 'in',                  NULL),
    (TIMESTAMP '2025-01-14 09:42:31', 'ANA', 'System', 'out',                 NULL);

INSERT INTO actiuni_baza_date (data_actiune, actiune, emitent, eu_punct_lucru, obs,
                               data_doc, tip_doc, nr_doc) VALUES
    (TIMESTAMP '2025-01-10 17:30:05', 'Export',    'KWR', 'SEDIU', '1',        NULL,              NULL, NULL),
    (TIMESTAMP '2025-01-12 11:20:44', 'Export BT', 'KWR', 'SEDIU', 'DEPOZIT1', DATE '2025-01-12', 'BT',  '1001');
