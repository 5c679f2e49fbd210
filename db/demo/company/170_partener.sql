-- Demo partners: active and inactive, suppliers and clients, companies and
-- persons, valid and invalid fiscal codes, foreign ones, an apostrophe and
-- Romanian diacritics.
INSERT INTO partener (partener, cod_cci, tara, adr_localitate, adr_judet, adr_cod_iso_judet, adr_cod_iso_tara,
                      da_nu_furnizor, da_nu_client, da_nu_persoana_juridica, da_nu_platitor_tva,
                      gr_partener, email_adr, telefon, nr_zile_scadenta_default, discontinued, data_ins) VALUES
    ('Alfa Distribuție SRL',   'RO14399840',    'RO',  'București',   'B',    'RO-B',  'RO', true,  true,  true,  true,  'Distribuitori', 'office@alfa.example',  '0211234567', 30, false, '2024-01-15'),
    ('Beta Construct SA',      '18547290',      'RO',  'Ploiești',    'PH',   'RO-PH', 'RO', true,  false, true,  true,  'Constructii',   'contact@beta.example', '0244123456', 45, false, '2024-02-01'),
    ('Șerban Impex SRL',       'RO1590082',     'RO',  'Cluj-Napoca', 'Cluj', 'RO-CJ', 'RO', false, true,  true,  true,  'Distribuitori', NULL,                   NULL,         15, false, '2024-03-10'),
    ('O''Brien Trading Ltd',   'GB123456789',   'GB',  'London',      NULL,   NULL,    'GB', true,  false, true,  false, 'Externi',       'sales@obrien.example', NULL,         60, false, '2024-04-05'),
    ('Müller GmbH',            'DE811569869',   'DE',  'München',     NULL,   NULL,    'DE', true,  true,  true,  false, 'Externi',       NULL,                   NULL,         30, false, '2024-04-20'),
    ('Popescu Ion',            '1800101221144', 'RO',  'Iași',        'IS',   'RO-IS', 'RO', false, true,  false, false, NULL,            NULL,                   '0722000111', NULL, false, '2024-05-02'),
    ('Ionescu Maria',          '2850615123457', 'RO',  'Pitești',     'Argeș','RO-AG', 'RO', false, true,  false, false, NULL,            NULL,                   NULL,         NULL, false, '2024-05-03'),
    ('Gamma Servicii SRL',     'RO14399841',    'RO',  'Timișoara',   'Timiș','RO-TM', 'RO', false, true,  true,  true,  'Servicii',      NULL,                   NULL,         30, false, '2024-06-11'),
    ('Delta 50% Discount SRL', 'RO16054368',    'RO',  'București',   'B',    'RO-B',  'RO', true,  true,  true,  true,  'Distribuitori', NULL,                   NULL,         30, false, '2024-07-01'),
    ('Delta_Prim SRL',         '6859662',       'RO',  'Ploiești',    'PH',   'RO-PH', 'RO', false, true,  true,  false, 'Servicii',      NULL,                   NULL,         NULL, false, '2024-07-02'),
    ('Vechi Comerț SRL',       'RO13548146',    'RO',  'Brașov',      'BV',   'RO-BV', 'RO', true,  false, true,  true,  NULL,            NULL,                   NULL,         NULL, true,  '2019-01-10'),
    ('Fără Cod SRL',           NULL,            'RO',  'Bistrița',    'Bistrița-Năsăud', 'RO-BN', 'RO', false, true, true, false, NULL,    NULL,                   NULL,         NULL, false, '2024-08-08')
ON CONFLICT (partener) DO NOTHING;

INSERT INTO partener_banca (partener, banca, cont_banca, moneda, da_nu_implicit) VALUES
    ('Alfa Distribuție SRL', 'BCR',           'RO49AAAA1B31007593840000', 'RON', true),
    ('Alfa Distribuție SRL', 'BCR',           'RO66BACX0000001234567890', 'EUR', false),
    ('Beta Construct SA',    'Banca Transilvania', 'RO09BTRLRONCRT0123456701', 'RON', true),
    ('O''Brien Trading Ltd', 'Barclays',      'GB29NWBK60161331926819',   'GBP', true),
    ('Vechi Comerț SRL',     'BRD',           'RO02BRDE445SV12345674450', 'RON', true)
ON CONFLICT DO NOTHING;
