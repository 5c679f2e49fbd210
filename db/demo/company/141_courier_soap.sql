-- Accounts of the demo company for the SOAP and form couriers: placeholder
-- hosts and credentials, to be replaced by the installation's own. Memex's
-- adresa_ip is the service's whole endpoint address.
INSERT INTO firma_servicii_web (firma, client_den, client_id, user_name, user_pass, adresa_ip, protocol_transmisie)
VALUES ('UrgentCurier', 'Vanzari', '0000000', 'demo-urgent', 'schimbati-parola', 'urgentcurier.example.invalid', 'https'),
       ('NemoExpres',   'Vanzari', '0000000', '',            'schimbati-cheia',  'nemoexpres.example.invalid',   'https'),
       ('Memex',        'Vanzari', '0000000', 'demo-memex',  'schimbati-parola',
        'https://memex.example.invalid/ServiceObject.asmx', 'https');
